// Events the window shell sends the page (`updater:progress`, ...). Their names and payloads
// come from the commands' declaration (contract/commands.json, generated into
// contract.generated.ts), so a listener of a renamed event or payload field fails `tsc`.
import type { ShellEvents } from './contract.generated';

export type ShellEventName = keyof ShellEvents;
export type ShellEventHandler<E extends ShellEventName> = (payload: ShellEvents[E]) => void;
/** Subscribes to one event; answers the function that unsubscribes. */
export type OnShellEvent = <E extends ShellEventName>(name: E, handler: ShellEventHandler<E>) => () => void;

type AnyHandler = (payload: unknown) => void;
const eventHandlers = new Map<string, Set<AnyHandler>>();

// The shell delivers its events by calling this function on the page's window; the core's
// tests check what it sends against the same declaration.
if (typeof window !== 'undefined') {
  window.__orvaneEvent = (eventName, payload) => {
    for (const handler of [...(eventHandlers.get(eventName) ?? [])]) handler(payload);
  };
}

/** Outside the window no event ever arrives. */
export const onShellEvent: OnShellEvent = (name, handler) => {
  let set = eventHandlers.get(name);
  if (!set) {
    set = new Set();
    eventHandlers.set(name, set);
  }
  const listener = handler as AnyHandler;
  set.add(listener);
  return () => set.delete(listener);
};
