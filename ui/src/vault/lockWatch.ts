// The core locks an idle vault by itself (a backstop for this page's idle timer, whose
// timers a hidden window may throttle). The next command then fails with the core's
// "locked" text; this wrapper turns that into the unlock screen.
import { errorText, type Invoke } from '../bridge';
import { LOCKED_TEXT } from './controller';

export function watchForCoreLock(invoke: Invoke, onLocked: () => void): Invoke {
  return async (command, ...args) => {
    try {
      return await invoke(command, ...args);
    } catch (failure) {
      if (errorText(failure) === LOCKED_TEXT) onLocked();
      throw failure;
    }
  };
}
