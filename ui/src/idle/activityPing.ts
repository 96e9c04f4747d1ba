// The core locks a vault that has had no command for its auto-lock minutes (a backstop
// for the page's own idle timer). Someone typing a long message makes no command, so
// while the workspace is shown, input on the page tells the core about it: at most one
// cheap `vault_status` call per interval.
import type { Invoke } from '../bridge';
import { ACTIVITY_EVENTS } from './idleLock';

export const PING_INTERVAL_MS = 30_000;

/** Listens for input on `target` until the returned function is called. */
export function startActivityPing(invoke: Invoke, target: EventTarget = window, now: () => number = Date.now): () => void {
  let last = now();
  const onActivity = () => {
    const at = now();
    if (at - last < PING_INTERVAL_MS) return;
    last = at;
    invoke('vault_status').catch(() => {
      // A failed ping changes nothing: the next command shows whatever is wrong.
    });
  };
  for (const name of ACTIVITY_EVENTS) target.addEventListener(name, onActivity, { passive: true });
  return () => {
    for (const name of ACTIVITY_EVENTS) target.removeEventListener(name, onActivity);
  };
}
