// The two transports that carry a command call to the core: the window's script message
// handler, and the loopback HTTP bridge of `orvane serve`. Each answers the JSON result or
// rejects with a CommandError carrying the failure's text.
import { CommandError, ConnectionLost, failureText } from './errors';

export type Args = Record<string, unknown>;

export interface Transport {
  readonly kind: 'window' | 'http';
  call(command: string, args: Args): Promise<unknown>;
}

export interface IpcHandler {
  /** Takes the arguments as JSON text (or an object); resolves with the result as JSON text. */
  postMessage(message: { cmd: string; args: Args | string }): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { ipc?: IpcHandler } };
    __orvaneEvent?: (name: string, payload: unknown) => void;
  }
}

/**
 * Arguments go to the window as JSON text and its answer comes back as JSON text: WebKit
 * hands a string across far faster than it copies an object of many values either way.
 */
export function windowTransport(handler: IpcHandler): Transport {
  return {
    kind: 'window',
    async call(command, args) {
      let reply: unknown;
      try {
        reply = await handler.postMessage({ cmd: command, args: JSON.stringify(args) });
      } catch (failure) {
        throw new CommandError(failureText(failure));
      }
      if (typeof reply !== 'string') throw new CommandError(UNREADABLE_REPLY);
      try {
        return JSON.parse(reply) as unknown;
      } catch {
        throw new CommandError(UNREADABLE_REPLY);
      }
    },
  };
}

export const UNREADABLE_REPLY = 'Pencereden okunamayan bir yanıt geldi. Programı yeniden başlatın.';

/** The token key in session storage; the address fragment carries it once. */
export const TOKEN_KEY = 'orvane.token';

export function httpTransport(token: string, fetchImpl: typeof fetch = fetch): Transport {
  return {
    kind: 'http',
    async call(command, args) {
      let response: Response;
      try {
        response = await fetchImpl(`/ipc/${encodeURIComponent(command)}`, {
          method: 'POST',
          headers: {
            Authorization: `Bearer ${token}`,
            'Content-Type': 'application/json',
          },
          body: JSON.stringify(args),
        });
      } catch (failure) {
        throw new ConnectionLost(failureText(failure));
      }
      const body = await response.text();
      let value: unknown = null;
      let parsed = body.length === 0;
      if (body.length > 0) {
        try {
          value = JSON.parse(body);
          parsed = true;
        } catch {
          value = body;
        }
      }
      if (response.ok) {
        if (!parsed) throw new CommandError(body);
        return value;
      }
      if (body.length === 0) throw new CommandError(`${response.status} ${response.statusText}`.trim());
      throw new CommandError(failureText(value));
    },
  };
}

/**
 * Takes the token from the address fragment (`#token=...`) into session storage and removes
 * it from the address bar; answers the stored token, or null when there is none.
 */
export function adoptToken(win: Window): string | null {
  const match = /(?:^#|&)token=([^&]+)/.exec(win.location.hash);
  if (match) {
    const token = decodeURIComponent(match[1]);
    try {
      win.sessionStorage.setItem(TOKEN_KEY, token);
    } catch {
      // Storage may be unavailable; the token is still used for this page's life.
    }
    const clean = win.location.pathname + win.location.search;
    win.history.replaceState(win.history.state, '', clean);
    return token;
  }
  try {
    return win.sessionStorage.getItem(TOKEN_KEY);
  } catch {
    return null;
  }
}

/** The transport present in this page, or null outside the window and `orvane serve`. */
export function detectTransport(win: Window = window): Transport | null {
  const handler = win.webkit?.messageHandlers?.ipc;
  if (handler) return windowTransport(handler);
  const token = adoptToken(win);
  if (token) return httpTransport(token);
  return null;
}
