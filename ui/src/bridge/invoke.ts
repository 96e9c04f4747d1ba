// The single command caller: every call of the core goes through `invoke`.
import { CommandError } from './errors';
import type { Args, Transport } from './transports';

export type Invoke = <T = unknown>(command: string, args?: Args) => Promise<T>;

let transport: Transport | null = null;

/** Installs the transport found at start (or a test's stand-in). */
export function setTransport(next: Transport | null): void {
  transport = next;
}

export function currentTransport(): Transport | null {
  return transport;
}

/** True inside the desktop window, where the shell's own services exist. */
export function inWindowShell(): boolean {
  return transport?.kind === 'window';
}

export const invoke: Invoke = async <T,>(command: string, args?: Args): Promise<T> => {
  if (!transport) throw new CommandError('Komut köprüsü yok.');
  return (await transport.call(command, args ?? {})) as T;
};

type EventHandler = (payload: unknown) => void;
const eventHandlers = new Map<string, Set<EventHandler>>();

// The shell delivers its events by calling this function on the page's window.
if (typeof window !== 'undefined') {
  window.__orvaneEvent = (eventName, payload) => {
    for (const handler of [...(eventHandlers.get(eventName) ?? [])]) handler(payload);
  };
}

/**
 * Subscribes to an event the window shell sends (`updater:progress`, ...); answers the
 * function that unsubscribes. Outside the window no event ever arrives.
 */
export function onShellEvent(name: string, handler: EventHandler): () => void {
  let set = eventHandlers.get(name);
  if (!set) {
    set = new Set();
    eventHandlers.set(name, set);
  }
  set.add(handler);
  return () => set.delete(handler);
}
