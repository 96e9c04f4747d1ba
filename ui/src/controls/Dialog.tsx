import type { ComponentChildren } from 'preact';
import { useLayoutEffect, useRef } from 'preact/hooks';

let nextId = 0;

export interface DialogProps {
  /** Width of the dialog in pixels. */
  width: number;
  /** The dialog's heading, which also labels it. */
  heading: ComponentChildren;
  onClose: () => void;
  children: ComponentChildren;
  class?: string;
}

/**
 * While rendered: a full-window backdrop button ("Kapat") and, centred above it, the modal
 * dialog labelled by its heading. A backdrop click or Escape calls `onClose`.
 */
export function Dialog({ width, heading, onClose, children, class: cls }: DialogProps) {
  const headingId = useRef(`dialog-heading-${++nextId}`).current;
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  // Attached before the dialog is painted, so an Escape pressed the moment it shows is not lost.
  useLayoutEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        closeRef.current();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
  return (
    <div class="dialog-layer">
      <button type="button" class="dialog-layer__backdrop" aria-label="Kapat" onClick={() => closeRef.current()} />
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby={headingId}
        class={`dialog thin-scroll${cls ? ` ${cls}` : ''}`}
        style={{ width: `${width}px` }}
      >
        <h2 id={headingId} class="dialog__heading">
          {heading}
        </h2>
        {children}
      </div>
    </div>
  );
}
