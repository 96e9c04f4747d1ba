import type { ComponentChildren } from 'preact';

export type Tone = 'neutral' | 'local' | 'cloud';

/** A small label in the monospace label style. */
export function Badge({ tone = 'neutral', children, dot }: { tone?: Tone; children: ComponentChildren; dot?: boolean }) {
  return (
    <span class={`badge badge--${tone}`}>
      {dot && <span class="badge__dot" aria-hidden="true" />}
      {children}
    </span>
  );
}
