import type { ComponentChildren } from 'preact';

/**
 * A labelled field of a form: the visible label above the field and an optional hint under
 * it. The hint stays outside the label, so the field's accessible name is the label alone.
 */
export function FormRow({ label, hint, children }: { label: string; hint?: ComponentChildren; children: ComponentChildren }) {
  return (
    <div class="form-row">
      <label class="form-row__field">
        <span class="form-row__label">{label}</span>
        {children}
      </label>
      {hint && <small class="form-row__hint">{hint}</small>}
    </div>
  );
}
