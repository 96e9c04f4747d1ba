// Storing calls the page may repeat. Each call gets a request identifier chosen here; when
// the connection to the core breaks before the answer comes back, the same call with the
// same identifier is sent again, and the core answers what the first one stored instead
// of storing it twice.
import { ConnectionLost } from './errors';
import type { ArgsOf, Invoke, ResultOf } from './invoke';

/** How many times a call whose connection broke is sent again. */
export const REPEATS = 2;

/** 128 random bits in hex (crypto.randomUUID needs a secure context; this does not). */
export function newRequestId(): string {
  const bytes = new Uint8Array(16);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

type RepeatableCommand = 'masking_commit' | 'document_commit' | 'message_append' | 'assistant_send';

export async function repeatable<C extends RepeatableCommand>(
  invoke: Invoke,
  command: C,
  args: Omit<ArgsOf<C>, 'requestId'>,
  requestId: string = newRequestId(),
): Promise<ResultOf<C>> {
  for (let attempt = 0; ; attempt++) {
    try {
      return await (invoke as (c: C, a: ArgsOf<C>) => Promise<ResultOf<C>>)(command, { ...args, requestId } as ArgsOf<C>);
    } catch (failure) {
      if (!(failure instanceof ConnectionLost) || attempt >= REPEATS) throw failure;
    }
  }
}
