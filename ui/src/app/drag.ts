import { inWindowShell, invoke } from '../bridge';

const INTERACTIVE = 'button, input, textarea, select, a, [role="switch"], .no-drag';

/**
 * In the window, a primary-button press on a title bar (a `.drag-region`) outside its
 * controls asks the shell to move the window with the pointer.
 */
export function installDragRegions(win: Window): void {
  if (!inWindowShell()) return;
  win.addEventListener('mousedown', (event) => {
    if (event.button !== 0) return;
    const target = event.target as Element | null;
    if (!target?.closest('.drag-region') || target.closest(INTERACTIVE)) return;
    invoke('window:start_drag').catch(() => undefined);
  });
}
