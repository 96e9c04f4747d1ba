import type { ComponentChildren } from 'preact';
import { useRef } from 'preact/hooks';
import { useEscape, useFocusTrap } from './modal';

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
 * dialog labelled by its heading. A backdrop click or Escape calls `onClose`; the focus stays
 * inside while it is shown and goes back where it was when it closes.
 */
export function Dialog({ width, heading, onClose, children, class: cls }: DialogProps) {
  const headingId = useRef(`dialog-heading-${++nextId}`).current;
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  const dialogRef = useRef<HTMLDivElement>(null);
  useEscape(() => closeRef.current());
  useFocusTrap(dialogRef);
  return (
    <div class="dialog-layer">
      <button type="button" class="dialog-layer__backdrop" aria-label="Kapat" onClick={() => closeRef.current()} />
      <div
        ref={dialogRef}
        tabIndex={-1}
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
