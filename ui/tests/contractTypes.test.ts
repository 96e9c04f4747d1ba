// The typed invoke, checked by `tsc` (npm run typecheck): each `@ts-expect-error` line must
// fail to compile, so a call that breaks the declared contract cannot pass unnoticed. The
// vitest part makes sure the calls reach the transport as written.
import { describe, expect, it } from 'vitest';
import { typedInvoke, type Conversation, type Invoke, type VaultStatus } from '../src/bridge';

const seen: { command: string; args: unknown }[] = [];
const call: Invoke = typedInvoke(async (command, args) => {
  seen.push({ command, args });
  return null;
});

async function typedCalls(): Promise<void> {
  const status: VaultStatus = await call('vault_status');
  const list: Conversation[] = await call('conversation_list', {});
  await call('conversation_rename', { conversationId: 'a', title: 'b' });
  await call('message_append', { conversationId: 'a', role: 'user', content: 'c', sentContent: null });
  await call('masking_preview', { request: { text: 'metin' } });
  const id: string = await call('conversation_create', { title: 'Dava' });
  void [status, list, id];

  // @ts-expect-error an unknown command
  await call('conversation_renamed', { conversationId: 'a', title: 'b' });
  // @ts-expect-error a renamed argument
  await call('conversation_rename', { id: 'a', title: 'b' });
  // @ts-expect-error a missing argument object
  await call('message_list');
  // @ts-expect-error an argument of the wrong type
  await call('vault_set_auto_lock', { minutes: '5' });
  // @ts-expect-error an argument a command does not take
  await call('vault_status', { verbose: true });
  // @ts-expect-error the result is a conversation id, not a conversation
  const wrong: Conversation = await call('conversation_create', { title: 'Dava' });
  void wrong;
}

describe('typed invoke', () => {
  it('passes the command and its argument object through unchanged', async () => {
    seen.length = 0;
    await typedCalls();
    expect(seen[0]).toEqual({ command: 'vault_status', args: {} });
    expect(seen[2]).toEqual({ command: 'conversation_rename', args: { conversationId: 'a', title: 'b' } });
  });
});
