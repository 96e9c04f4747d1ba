// The single command caller: every call of the core goes through `invoke`. Its types come
// from the commands' declaration (contract/commands.json, generated into
// contract.generated.ts): `invoke('message_list', { conversationId })` checks the argument
// object against the command's and answers the command's result type.
import { CommandError } from './errors';
import type { Commands } from './contract.generated';
import type { Args, Transport } from './transports';

export type CommandName = keyof Commands;
export type ArgsOf<C extends CommandName> = Commands[C]['args'];
export type ResultOf<C extends CommandName> = Commands[C]['result'];
/** A command without required arguments may be called without an argument object. */
export type ArgsParameter<C extends CommandName> =
  Record<string, never> extends ArgsOf<C> ? [args?: ArgsOf<C>] : [args: ArgsOf<C>];

export type Invoke = <C extends CommandName>(command: C, ...args: ArgsParameter<C>) => Promise<ResultOf<C>>;

/** An Invoke made from a plain caller (wrappers of invoke, test stand-ins). */
export function typedInvoke(call: (command: string, args: Args) => Promise<unknown>): Invoke {
  return ((command: string, args?: Args) => call(command, args ?? {})) as Invoke;
}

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

export const invoke: Invoke = typedInvoke(async (command, args) => {
  if (!transport) throw new CommandError('Komut köprüsü yok.');
  return transport.call(command, args);
});
