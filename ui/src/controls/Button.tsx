import type { ComponentChildren, JSX } from 'preact';

export type ButtonVariant = 'primary' | 'secondary' | 'ghost' | 'cloud' | 'danger';

export interface ButtonProps extends Omit<JSX.ButtonHTMLAttributes<HTMLButtonElement>, 'icon'> {
  variant?: ButtonVariant;
  /** An icon drawn before the text. */
  icon?: ComponentChildren;
  children?: ComponentChildren;
}

/** Icon and text side by side; five variants, secondary by default. */
export function Button({ variant = 'secondary', icon, children, class: cls, type, ...rest }: ButtonProps) {
  return (
    <button type={type ?? 'button'} class={`btn btn--${variant}${cls ? ` ${cls}` : ''}`} {...rest}>
      {icon}
      {children}
    </button>
  );
}
