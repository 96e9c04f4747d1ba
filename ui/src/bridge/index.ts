export { invoke, typedInvoke, setTransport, currentTransport, inWindowShell } from './invoke';
export { onShellEvent } from './events';
export type { OnShellEvent, ShellEventName, ShellEventHandler } from './events';
export type { Invoke, CommandName, ArgsOf, ArgsParameter, ResultOf } from './invoke';
export type * from './contract.generated';
export { CommandError, ConnectionLost, errorText, failureText } from './errors';
export { newRequestId, repeatable } from './repeatable';
export { detectTransport, httpTransport, windowTransport, adoptToken, TOKEN_KEY } from './transports';
export type { Transport, Args, IpcHandler } from './transports';
