// A chat-completions server for the end-to-end tests, on 127.0.0.1, speaking the protocol
// as OpenAI publishes it: POST /v1/chat/completions with a JSON body, answered as one JSON
// object or as server-sent events (`data: {chunk}` then `data: [DONE]`). A script may hold
// the stream after its first piece until the client goes away (for the stop button).
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';

export interface ChatScript {
  pieces: string[];
  json?: boolean;
  status?: number;
  holdAfterFirst?: boolean;
}

export interface Received {
  method: string;
  path: string;
  headers: Record<string, string | string[] | undefined>;
  /** The body exactly as it arrived. */
  body: Buffer;
}

export interface ChatServer {
  base: string;
  received: Received[];
  push(script: ChatScript): void;
  /** Resolves when a held stream's client has closed the connection. */
  clientClosed(): Promise<void>;
  close(): Promise<void>;
}

function chunk(delta: Record<string, unknown>, finish: string | null): string {
  const body = {
    id: 'chatcmpl-e2e',
    object: 'chat.completion.chunk',
    created: 1700000000,
    model: 'test-model',
    choices: [{ index: 0, delta, finish_reason: finish }],
  };
  return `data: ${JSON.stringify(body)}\n\n`;
}

export async function startChatServer(): Promise<ChatServer> {
  const scripts: ChatScript[] = [];
  const received: Received[] = [];
  let closedWaiters: (() => void)[] = [];
  let closedCount = 0;

  const answer = async (req: IncomingMessage, res: ServerResponse, body: Buffer) => {
    received.push({ method: req.method ?? '', path: req.url ?? '', headers: req.headers, body });
    const script = scripts.shift() ?? { pieces: [], status: 500 };
    if (script.status && script.status !== 200) {
      res.writeHead(script.status, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify({ error: { message: 'test error', type: 'test' } }));
      return;
    }
    if (script.json) {
      const content = script.pieces.join('');
      res.writeHead(200, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify({ id: 'chatcmpl-e2e', object: 'chat.completion', choices: [{ index: 0, message: { role: 'assistant', content }, finish_reason: 'stop' }] }));
      return;
    }
    res.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-cache' });
    res.write(chunk({ role: 'assistant', content: '' }, null));
    for (const [i, piece] of script.pieces.entries()) {
      res.write(chunk({ content: piece }, null));
      if (i === 0 && script.holdAfterFirst) {
        await new Promise<void>((resolve) => res.once('close', resolve));
        closedCount += 1;
        for (const waiter of closedWaiters) waiter();
        closedWaiters = [];
        return;
      }
    }
    res.write(chunk({}, 'stop'));
    res.end('data: [DONE]\n\n');
  };

  const server = createServer((req, res) => {
    const parts: Buffer[] = [];
    req.on('data', (part: Buffer) => parts.push(part));
    req.on('end', () => void answer(req, res, Buffer.concat(parts)));
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    base: `http://127.0.0.1:${port}/v1`,
    received,
    push: (script) => scripts.push(script),
    clientClosed: () =>
      closedCount > 0
        ? Promise.resolve()
        : new Promise<void>((resolve) => {
            closedWaiters.push(resolve);
          }),
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
