import type { ComponentChildren } from 'preact';
import { WindowButtons } from './WindowButtons';

/** A title bar of 38 px: window-button space at the left, the title centred across the bar. */
export function CardTitleBar({ title }: { title: string }) {
  return (
    <div class="card-titlebar drag-region">
      <WindowButtons />
      <div class="card-titlebar__title">{title}</div>
    </div>
  );
}

/** A panel of the given width headed by a card title bar. */
export function WindowCard({ title, width, children }: { title: string; width: number; children: ComponentChildren }) {
  return (
    <section class="window-card" style={{ width: `${width}px` }} aria-label={title}>
      <CardTitleBar title={title} />
      <div class="window-card__body">{children}</div>
    </section>
  );
}
