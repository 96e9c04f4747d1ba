/** The twelve-word recovery phrase entry of the unlock and restore screens. */
export function PhraseField({ value, onInput }: { value: string; onInput: (value: string) => void }) {
  return (
    <textarea
      class="field unlock__phrase"
      rows={3}
      placeholder="on iki kelimeyi boşlukla ayırarak yazın"
      aria-label="Kurtarma ifadesi"
      spellcheck={false}
      value={value}
      onInput={(e) => onInput(e.currentTarget.value)}
    />
  );
}
