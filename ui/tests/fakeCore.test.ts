// The fake core answers only what the real core could: its answers and the page's arguments
// are checked against the commands' declaration.
import { describe, expect, it } from 'vitest';
import type { CommandName } from '../src/bridge';
import { FakeCore, takeContractViolations, vaultStatus } from './fakeBridge';

describe('fake core against the declaration', () => {
  it.each<[string, CommandName, unknown]>([
    ['a missing field', 'vault_status', { exists: true, unlocked: true }],
    ['an undeclared field', 'vault_create', { recoveryPhrase: [], mode: 'keychain' }],
    ['a wrong type in a list', 'conversation_list', [{ id: 'c1', title: 'Dava', locality: 'uzak', updatedAt: 'x' }]],
    ['a value for a command that answers nothing', 'vault_lock', undefined],
  ])('%s fails the call and the test', async (_, command, answer) => {
    const core = new FakeCore().on(command, () => answer as never);
    await expect(core.call(command, {})).rejects.toThrow(/outside its declared result/);
    expect(takeContractViolations()).toHaveLength(1);
  });

  it('a held answer is checked when it is released', async () => {
    const core = new FakeCore().on('vault_status', 'defer');
    const call = core.invoke('vault_status');
    core.take('vault_status').resolve({ ...vaultStatus(), unlockWaitSeconds: 1.5 });
    await expect(call).rejects.toThrow(/unlockWaitSeconds/);
    expect(takeContractViolations()).toEqual([expect.stringContaining('vault_status answered')]);
  });

  it('arguments the core refuses are reported; declared ones and answers pass', async () => {
    const core = new FakeCore().on('message_list', () => []).on('vault_status', () => vaultStatus());
    await core.call('message_list', { conversationId: 7 });
    expect(takeContractViolations()).toEqual(['message_list was sent `.conversationId` should be string, not 7']);
    await core.invoke('message_list', { conversationId: 'c1' });
    expect(await core.invoke('vault_status')).toEqual(vaultStatus());
    expect(takeContractViolations()).toEqual([]);
  });
});
