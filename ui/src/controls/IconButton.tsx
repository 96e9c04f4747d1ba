import type { ComponentChildren, JSX } from 'preact';

export interface IconButtonProps extends Omit<JSX.ButtonHTMLAttributes<HTMLButtonElement>, 'icon' | 'label'> {
  /** The accessible name: the button shows no text. */
  label: string;
  icon: ComponentChildren;
  /** Drawn in the colour of the text around it (a tinted notice) instead of the soft ink. */
  inherit?: boolean;
}

/** A small round button that shows only an icon: the cross of a chip, the close of a notice. */
export function IconButton({ label, icon, inherit = false, class: cls, type, ...rest }: IconButtonProps) {
  const classes = ['icon-btn'];
  if (inherit) classes.push('icon-btn--inherit');
  if (cls) classes.push(String(cls));
  return (
    <button type={type ?? 'button'} class={classes.join(' ')} aria-label={label} {...rest}>
      {icon}
    </button>
  );
}
