import type { ComponentChildren } from 'preact';

/** An icon and a text in a rounded box, in the local or the cloud tone. */
export function Notice({ tone, icon, children }: { tone: 'local' | 'cloud'; icon?: ComponentChildren; children: ComponentChildren }) {
  return (
    <div class={`notice notice--${tone}`}>
      {icon && <span class="notice__icon">{icon}</span>}
      <div class="notice__text">{children}</div>
    </div>
  );
}
