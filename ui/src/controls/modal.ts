// Keyboard behaviour shared by dialogs, the settings panel and menus: Escape closes, the
// focus moves in on opening, Tab and Shift+Tab stay inside, and the focus goes back to where
// it was when the surface closes (unless the closing moved it somewhere on purpose).
import type { RefObject } from 'preact';
import { useLayoutEffect, useRef } from 'preact/hooks';

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

function focusables(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((el) => el.getClientRects().length > 0 || el === document.activeElement);
}

/** Escape anywhere calls `onClose`; attached before the surface is painted. */
export function useEscape(onClose: () => void): void {
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  useLayoutEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented) return;
      event.preventDefault();
      closeRef.current();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}

/**
 * Holds the focus inside `root` while it is shown: the control marked `data-autofocus`, else
 * the first field, else the first control, else the surface itself takes it at once, Tab wraps around inside, and on closing
 * the element focused before gets it back if nothing else took it meanwhile.
 */
export function useFocusTrap(root: RefObject<HTMLElement>): void {
  useLayoutEffect(() => {
    const el = root.current;
    if (!el) return;
    const before = document.activeElement as HTMLElement | null;
    const inside = focusables(el);
    const chosen = inside.find((c) => c.hasAttribute('data-autofocus'));
    const field = inside.find((c) => c.matches('input:not([type=checkbox]), textarea, select'));
    (chosen ?? field ?? inside[0] ?? el).focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Tab') return;
      const list = focusables(el);
      if (list.length === 0) {
        event.preventDefault();
        return;
      }
      const first = list[0];
      const last = list[list.length - 1];
      const active = document.activeElement;
      if (event.shiftKey && (active === first || !el.contains(active))) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && (active === last || !el.contains(active))) {
        event.preventDefault();
        first.focus();
      }
    };
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('keydown', onKey);
      const now = document.activeElement;
      if (before && before.isConnected && (now === null || now === document.body || el.contains(now))) before.focus();
    };
  }, [root]);
}

/**
 * A menu's arrow keys: ArrowDown and ArrowUp move the focus to the next and the previous
 * item (wrapping round), Home and End to the first and the last, as menus do on the desktop.
 */
export function useMenuArrows(root: RefObject<HTMLElement>): void {
  useLayoutEffect(() => {
    const el = root.current;
    if (!el) return;
    const onKey = (event: KeyboardEvent) => {
      if (!['ArrowDown', 'ArrowUp', 'Home', 'End'].includes(event.key) || event.defaultPrevented) return;
      const items = Array.from(el.querySelectorAll<HTMLElement>('[role=menuitem]:not([disabled])'));
      if (items.length === 0) return;
      event.preventDefault();
      const at = items.indexOf(document.activeElement as HTMLElement);
      let next = 0;
      if (event.key === 'End') next = items.length - 1;
      else if (event.key === 'ArrowDown') next = at < 0 ? 0 : (at + 1) % items.length;
      else if (event.key === 'ArrowUp') next = at < 0 ? items.length - 1 : (at - 1 + items.length) % items.length;
      items[next].focus();
    };
    el.addEventListener('keydown', onKey);
    return () => el.removeEventListener('keydown', onKey);
  }, [root]);
}
