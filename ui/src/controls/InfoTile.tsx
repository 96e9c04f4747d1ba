import type { ComponentChildren } from 'preact';

/** An icon square, a title and a body, in the local or the warning tone. */
export function InfoTile({ tone = 'local', icon, title, children }: { tone?: 'local' | 'warning'; icon: ComponentChildren; title: string; children: ComponentChildren }) {
  return (
    <div class={`info-tile info-tile--${tone}`}>
      <span class="info-tile__icon">{icon}</span>
      <div class="info-tile__text">
        <div class="info-tile__title">{title}</div>
        <div class="info-tile__body">{children}</div>
      </div>
    </div>
  );
}
