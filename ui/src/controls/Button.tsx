import type { ComponentChildren, JSX } from 'preact';

/**
 * The five looks of an ordinary button, the vault screens' main action (full width, rail
 * colour), a text button (accent text, no frame; small, it sits in a line of small print),
 * a dashed pill (add something, or a light action beside a list) and an outline in the
 * colour of the text around it (the way out of a tinted warning).
 */
export type ButtonVariant = 'primary' | 'secondary' | 'ghost' | 'cloud' | 'danger' | 'main' | 'text' | 'dashed' | 'outline';
/** Small buttons sit in banners and file rows, large ones head a column. */
export type ButtonSize = 'small' | 'regular' | 'large';

export interface ButtonProps extends Omit<JSX.ButtonHTMLAttributes<HTMLButtonElement>, 'icon' | 'size'> {
  variant?: ButtonVariant;
  size?: ButtonSize;
  /** Fills the width of its container. */
  wide?: boolean;
  /** An icon drawn before the text. */
  icon?: ComponentChildren;
  children?: ComponentChildren;
}

/** Icon and text side by side; secondary by default. */
export function Button({ variant = 'secondary', size = 'regular', wide = false, icon, children, class: cls, type, ...rest }: ButtonProps) {
  const classes = ['btn', `btn--${variant}`];
  if (size !== 'regular') classes.push(`btn--${size}`);
  if (wide) classes.push('btn--wide');
  if (cls) classes.push(String(cls));
  return (
    <button type={type ?? 'button'} class={classes.join(' ')} {...rest}>
      {icon}
      {children}
    </button>
  );
}
