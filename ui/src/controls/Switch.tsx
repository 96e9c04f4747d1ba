export interface SwitchProps {
  checked: boolean;
  /** The accessible label. */
  label: string;
  disabled?: boolean;
  /** Called with the opposite of `checked`. */
  onChange: (next: boolean) => void;
  class?: string;
}

/** A button with the role switch: a 38 × 22 px track with a sliding knob. */
export function Switch({ checked, label, disabled, onChange, class: cls }: SwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      disabled={disabled}
      class={`switch${checked ? ' switch--on' : ''}${cls ? ` ${cls}` : ''}`}
      onClick={() => {
        if (!disabled) onChange(!checked);
      }}
    >
      <span class="switch__knob" />
    </button>
  );
}
