import { PARTY_KINDS } from '../rules';

/** The options of every kind selector of the dictionary. */
export function KindOptions() {
  return (
    <>
      {PARTY_KINDS.map((k) => (
        <option key={k.id} value={k.id}>
          {k.label}
        </option>
      ))}
    </>
  );
}
