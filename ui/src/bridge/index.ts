export { invoke, setTransport, currentTransport, inWindowShell, onShellEvent } from './invoke';
export type { Invoke } from './invoke';
export { CommandError, errorText, failureText } from './errors';
export { detectTransport, httpTransport, windowTransport, adoptToken, TOKEN_KEY } from './transports';
export type { Transport, Args, IpcHandler } from './transports';
