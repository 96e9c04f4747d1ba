import { IconMagnifier } from './icons';

export interface SearchFieldProps {
  /** The placeholder and the accessible name. */
  label: string;
  value: string;
  onValue: (value: string) => void;
}

/** A search box: the magnifier and a frameless input inside one frame that lights up on focus. */
export function SearchField({ label, value, onValue }: SearchFieldProps) {
  return (
    <label class="search-field">
      <IconMagnifier />
      <input
        type="search"
        class="search-field__input"
        placeholder={label}
        aria-label={label}
        value={value}
        onInput={(e) => onValue(e.currentTarget.value)}
      />
    </label>
  );
}
