import type { ComponentChildren, JSX } from 'preact';

export type CardTone = 'surface' | 'local' | 'cloud';

export function Card({ tone = 'surface', children, class: cls, ...rest }: { tone?: CardTone; children: ComponentChildren } & JSX.HTMLAttributes<HTMLDivElement>) {
  return (
    <div class={`card card--${tone}${cls ? ` ${cls}` : ''}`} {...rest}>
      {children}
    </div>
  );
}
