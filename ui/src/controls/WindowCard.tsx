import type { ComponentChildren } from 'preact';
import { IconCross } from './icons';

/**
 * A card's title bar of 38 px with the title centred. The window's own buttons are the
 * desktop's (the window has a system header bar); a card that can be closed gets its own
 * close button at the right instead.
 */
export function CardTitleBar({ title, onClose }: { title: string; onClose?: () => void }) {
  return (
    <div class="card-titlebar">
      <div class="card-titlebar__title">{title}</div>
      {onClose && (
        <button type="button" class="card-titlebar__close" aria-label="Kapat" title="Kapat (Esc)" onClick={onClose}>
          <IconCross aria-hidden="true" size={16} />
        </button>
      )}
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
