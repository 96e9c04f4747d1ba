import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  adoptToken,
  CommandError,
  ConnectionLost,
  detectTransport,
  httpTransport,
  invoke,
  repeatable,
  setTransport,
  TOKEN_KEY,
  typedInvoke,
  windowTransport,
} from '../src/bridge';
import { UNREADABLE_REPLY } from '../src/bridge/transports';

function response(status: number, body: string): Response {
  return new Response(body, { status, headers: { 'Content-Type': 'application/json' } });
}

describe('HTTP transport', () => {
  it('posts the arguments with the token and answers the JSON result', async () => {
    const fetchImpl = vi.fn(async () => response(200, '{"exists":false}'));
    const t = httpTransport('tok', fetchImpl as unknown as typeof fetch);
    expect(await t.call('vault_status', {})).toEqual({ exists: false });
    const [url, init] = fetchImpl.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe('/ipc/vault_status');
    expect(init.method).toBe('POST');
    expect((init.headers as Record<string, string>).Authorization).toBe('Bearer tok');
    expect(init.body).toBe('{}');
  });

  it.each([
    ['a text failure, verbatim', 422, '"Kasa kilitli. Önce kasayı açın."', 'Kasa kilitli. Önce kasayı açın.'],
    ['another value, in its text form', 422, '{"code":7}', '{"code":7}'],
    ['an unknown command', 404, '"bilinmeyen komut"', 'bilinmeyen komut'],
    ['a body that is not JSON', 500, 'iç hata', 'iç hata'],
    ['an empty body', 401, '', '401'],
  ])('%s', async (_name, status, body, message) => {
    const t = httpTransport('tok', (async () => response(status, body)) as unknown as typeof fetch);
    const failure = await t.call('x', {}).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(CommandError);
    expect((failure as Error).message).toBe(message);
  });

  it('answers null for an empty successful body', async () => {
    const t = httpTransport('tok', (async () => new Response('', { status: 200 })) as unknown as typeof fetch);
    expect(await t.call('vault_lock', {})).toBeNull();
  });
});

describe('repeatable', () => {
  it('a call whose connection broke is sent again with the same request id; a refusal is not', async () => {
    const t = httpTransport('tok', (async () => {
      throw new TypeError('Load failed');
    }) as unknown as typeof fetch);
    expect(await t.call('x', {}).catch((e: unknown) => e)).toBeInstanceOf(ConnectionLost);

    const seen: unknown[] = [];
    let answer: (args: Record<string, unknown>) => unknown = () => {
      throw new ConnectionLost('bağlantı koptu');
    };
    const call = typedInvoke(async (_command, args) => {
      seen.push(args);
      if (seen.length === 2) answer = () => ({ masked: 'x', replaced: 0, entries: [] });
      return answer(args);
    });
    const result = await repeatable(call, 'masking_commit', { request: { conversationId: 'c1', text: 'x' } });
    expect(result).toEqual({ masked: 'x', replaced: 0, entries: [] });
    expect(seen).toHaveLength(2);
    const [first, second] = seen as { requestId: string }[];
    expect(first.requestId).toMatch(/^[0-9a-f]{32}$/);
    expect(second.requestId).toBe(first.requestId);

    const refused = typedInvoke(async () => {
      throw new CommandError('Kasa kilitli. Önce kasayı açın.');
    });
    await expect(repeatable(refused, 'message_append', { conversationId: 'c1', role: 'user', content: 'x' })).rejects.toThrow('Kasa kilitli');
    // Three tries in all, then the broken connection is reported.
    let tries = 0;
    const broken = typedInvoke(async () => {
      tries++;
      throw new ConnectionLost('bağlantı koptu');
    });
    await expect(repeatable(broken, 'assistant_send', { conversationId: 'c1' })).rejects.toBeInstanceOf(ConnectionLost);
    expect(tries).toBe(3);
  });
});

describe('window transport', () => {
  it('posts {cmd, args} with the arguments as JSON text, parses the JSON text answered and turns a rejection into its text', async () => {
    const postMessage = vi.fn(async (m: { cmd: string }) => {
      if (m.cmd === 'bad') throw 'Parola yanlış.';
      if (m.cmd === 'odd') throw { reason: 1 };
      if (m.cmd === 'object') return { state: 'locked' };
      if (m.cmd === 'cut') return '{"state":';
      if (m.cmd === 'text') return '"[KİŞİ_1]"';
      return '{"spans":[{"start":0,"end":4}]}';
    });
    const t = windowTransport({ postMessage });
    expect(await t.call('vault_status', { a: 1 })).toEqual({ spans: [{ start: 0, end: 4 }] });
    expect(postMessage).toHaveBeenCalledWith({ cmd: 'vault_status', args: '{"a":1}' });
    expect(await t.call('text', {})).toBe('[KİŞİ_1]');
    await expect(t.call('bad', {})).rejects.toThrow(new CommandError('Parola yanlış.'));
    await expect(t.call('odd', {})).rejects.toThrow('{"reason":1}');
    for (const unreadable of ['object', 'cut']) {
      await expect(t.call(unreadable, {})).rejects.toThrow(new CommandError(UNREADABLE_REPLY));
    }
  });
});

describe('invoke', () => {
  afterEach(() => setTransport(null));

  it('passes an empty object when a command has no arguments', async () => {
    const call = vi.fn(async () => 'ok');
    setTransport({ kind: 'http', call });
    expect(await invoke('vault_lock')).toBe('ok');
    expect(call).toHaveBeenCalledWith('vault_lock', {});
  });
});

describe('finding the bridge', () => {
  afterEach(() => {
    sessionStorage.clear();
    history.replaceState(null, '', '/');
    delete window.webkit;
  });

  it('takes the token from the fragment, keeps it, and cleans the address bar', () => {
    history.replaceState(null, '', '/index.html?x=1#token=abc-_12');
    expect(adoptToken(window)).toBe('abc-_12');
    expect(sessionStorage.getItem(TOKEN_KEY)).toBe('abc-_12');
    expect(location.hash).toBe('');
    expect(location.search).toBe('?x=1');
    // A reload finds it in session storage.
    expect(adoptToken(window)).toBe('abc-_12');
    expect(detectTransport(window)?.kind).toBe('http');
  });

  it('prefers the window message handler', () => {
    window.webkit = { messageHandlers: { ipc: { postMessage: async () => null } } };
    history.replaceState(null, '', '/#token=abc');
    expect(detectTransport(window)?.kind).toBe('window');
  });

  it('finds none without a handler or a token', () => {
    expect(detectTransport(window)).toBeNull();
  });
});

describe('shell events', () => {
  it('delivers events the shell sends to the subscribers of that name until they leave', async () => {
    const { onShellEvent } = await import('../src/bridge');
    const seen: unknown[] = [];
    const stop = onShellEvent('updater:progress', (p) => seen.push(p));
    onShellEvent('updater:finished', () => seen.push('other'));
    window.__orvaneEvent?.('updater:progress', { chunkLength: 10 });
    stop();
    window.__orvaneEvent?.('updater:progress', { chunkLength: 20 });
    expect(seen).toEqual([{ chunkLength: 10 }]);
  });
});
