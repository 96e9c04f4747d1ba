import { describe, expect, it } from 'vitest';
import { VaultController } from '../src/vault/controller';
import { FakeCore, vaultStatus } from './fakeBridge';

const status = vaultStatus;

describe('refresh', () => {
  it.each([
    ['no vault', status({ exists: false, mode: null }), 'setup'],
    ['open vault', status({ unlocked: true }), 'ready'],
    ['locked password vault', status({}), 'unlock'],
    ['locked vault with no mode', status({ mode: null }), 'unlock'],
  ])('%s → %s', async (_name, s, stage) => {
    const core = new FakeCore().on('vault_status', () => s);
    const vault = new VaultController(core.invoke);
    expect(vault.get().stage).toBe('loading');
    await vault.refresh();
    expect(vault.get()).toMatchObject({ stage, status: s, error: null, keychainFailed: false });
    expect(core.names()).toEqual(['vault_status']);
  });

  it('a failed status read is the final error stage with the text', async () => {
    const core = new FakeCore().fail('vault_status', 'Kasa dosyası okunamadı.');
    const vault = new VaultController(core.invoke);
    await vault.refresh();
    expect(vault.get()).toMatchObject({ stage: 'error', error: 'Kasa dosyası okunamadı.' });
  });

  it('opens a locked keychain vault by itself', async () => {
    let unlocked = false;
    const core = new FakeCore()
      .on('vault_status', () => status({ mode: 'keychain', unlocked }))
      .on('vault_unlock', () => {
        unlocked = true;
        return null;
      });
    const vault = new VaultController(core.invoke);
    await vault.refresh();
    expect(core.names()).toEqual(['vault_status', 'vault_unlock', 'vault_status']);
    expect(vault.get()).toMatchObject({ stage: 'ready', keychainFailed: false, error: null });
  });

  it('swallows a failed keychain unlock: unlock stage, flag set, no error', async () => {
    const core = new FakeCore().on('vault_status', () => status({ mode: 'keychain' })).fail('vault_unlock', 'Anahtar bulunamadı.');
    const vault = new VaultController(core.invoke);
    await vault.refresh();
    expect(vault.get()).toMatchObject({ stage: 'unlock', keychainFailed: true, error: null });
  });

  it('keeps the first status when the second read fails after a keychain unlock', async () => {
    let reads = 0;
    const first = status({ mode: 'keychain' });
    const core = new FakeCore()
      .on('vault_status', () => {
        reads += 1;
        if (reads > 1) throw 'okunamadı';
        return first;
      })
      .on('vault_unlock', () => null);
    const vault = new VaultController(core.invoke);
    await vault.refresh();
    expect(vault.get()).toMatchObject({ stage: 'unlock', status: first, keychainFailed: true, error: null });
  });

  it('does not try the keychain without auto-unlock', async () => {
    const core = new FakeCore().on('vault_status', () => status({ mode: 'keychain' }));
    const vault = new VaultController(core.invoke);
    await vault.refresh({ autoUnlock: false });
    expect(core.names()).toEqual(['vault_status']);
    expect(vault.get().stage).toBe('unlock');
  });
});

describe('guarded actions', () => {
  it('create holds the phrase, stays in setup, and sends null for no password', async () => {
    const words = 'a b c d e f g h i j k l'.split(' ');
    let exists = false;
    const core = new FakeCore()
      .on('vault_status', () => status({ exists, unlocked: exists, mode: exists ? 'keychain' : null }))
      .on('vault_create', () => {
        exists = true;
        return { recoveryPhrase: words };
      })
      .on('vault_confirm_recovery_phrase', () => null);
    const vault = new VaultController(core.invoke);
    await vault.refresh();
    expect(await vault.create('')).toBe(true);
    expect(core.calls.at(-1)).toEqual({ command: 'vault_create', args: { password: null } });
    expect(vault.get()).toMatchObject({ stage: 'setup', recoveryPhrase: words, busy: false });
    await vault.finishSetup();
    expect(core.names().slice(-2)).toEqual(['vault_confirm_recovery_phrase', 'vault_status']);
    expect(vault.get()).toMatchObject({ stage: 'ready', recoveryPhrase: null });
  });

  it('an open vault whose phrase was never confirmed shows it again until it is confirmed', async () => {
    const words = 'a b c d e f g h i j k l'.split(' ');
    let pending = true;
    const core = new FakeCore()
      .on('vault_status', () => status({ mode: 'keychain', unlocked: true, recoveryPhrasePending: pending }))
      .on('vault_pending_recovery_phrase', () => (pending ? { recoveryPhrase: words } : null))
      .on('vault_confirm_recovery_phrase', () => {
        pending = false;
        return null;
      });
    const vault = new VaultController(core.invoke);
    await vault.refresh();
    expect(vault.get()).toMatchObject({ stage: 'setup', recoveryPhrase: words });
    await vault.finishSetup();
    expect(vault.get()).toMatchObject({ stage: 'ready', recoveryPhrase: null });
  });

  it('a confirmation that fails keeps the phrase on screen with the reason', async () => {
    const core = new FakeCore()
      .on('vault_create', () => ({ recoveryPhrase: ['a'] }))
      .fail('vault_confirm_recovery_phrase', 'Kasa kilitli. Önce kasayı açın.');
    const vault = new VaultController(core.invoke);
    await vault.create('');
    await vault.finishSetup();
    expect(vault.get()).toMatchObject({ recoveryPhrase: ['a'], error: 'Kasa kilitli. Önce kasayı açın.' });
  });

  it('create passes a chosen password', async () => {
    const core = new FakeCore().on('vault_create', () => ({ recoveryPhrase: [] }));
    const vault = new VaultController(core.invoke);
    await vault.create('parola-123');
    expect(core.calls[0].args).toEqual({ password: 'parola-123' });
  });

  it('sets busy while running and clears the previous error when it starts', async () => {
    const core = new FakeCore().fail('vault_unlock_with_password', 'Parola yanlış.');
    const vault = new VaultController(core.invoke);
    expect(await vault.unlockWithPassword('x')).toBe(false);
    expect(vault.get()).toMatchObject({ busy: false, error: 'Parola yanlış.' });

    core.on('vault_unlock_with_password', 'defer').on('vault_status', () => status({ unlocked: true }));
    const running = vault.unlockWithPassword('doğru');
    expect(vault.get()).toMatchObject({ busy: true, error: null });
    // The command answers no value; success alone leads on.
    core.take('vault_unlock_with_password').resolve(null);
    expect(await running).toBe(true);
    expect(vault.get()).toMatchObject({ busy: false, stage: 'ready' });
  });

  it.each([
    ['unlockWithRecoveryPhrase', 'vault_unlock_with_recovery_phrase', { phrase: 'bir iki' }],
    ['unlockWithKeychain', 'vault_unlock', {}],
  ] as const)('%s refreshes into the workspace', async (op, command, args) => {
    let open = false;
    const core = new FakeCore()
      .on('vault_status', () => status({ unlocked: open, mode: 'keychain' }))
      .on(command, () => {
        open = true;
        return null;
      });
    const vault = new VaultController(core.invoke);
    if (op === 'unlockWithRecoveryPhrase') await vault.unlockWithRecoveryPhrase('bir iki');
    else await vault.unlockWithKeychain();
    expect(core.calls[0]).toEqual({ command, args });
    expect(vault.get().stage).toBe('ready');
  });

  it('a failed keychain unlock sets keychainFailed and shows the error', async () => {
    const core = new FakeCore().fail('vault_unlock', 'Anahtar zincirine erişilemedi.');
    const vault = new VaultController(core.invoke);
    await vault.unlockWithKeychain();
    expect(vault.get()).toMatchObject({ keychainFailed: true, error: 'Anahtar zincirine erişilemedi.' });
  });

  it('lock leads to the unlock screen without reopening a keychain vault', async () => {
    let open = true;
    const core = new FakeCore()
      .on('vault_status', () => status({ unlocked: open, mode: 'keychain' }))
      .on('vault_lock', () => {
        open = false;
        return null;
      });
    const vault = new VaultController(core.invoke);
    await vault.refresh();
    await vault.lock();
    expect(core.names()).toEqual(['vault_status', 'vault_lock', 'vault_status']);
    expect(vault.get()).toMatchObject({ stage: 'unlock', keychainFailed: false });
  });

  it('a failed lock still refreshes, which clears the error', async () => {
    const core = new FakeCore().fail('vault_lock', 'kilitlenemedi').on('vault_status', () => status({ unlocked: true }));
    const vault = new VaultController(core.invoke);
    expect(await vault.lock()).toBe(false);
    expect(core.names()).toEqual(['vault_lock', 'vault_status']);
    expect(vault.get()).toMatchObject({ stage: 'ready', error: null });
  });

  it('password changes report success and keep the vault open', async () => {
    let mode: 'keychain' | 'password' = 'keychain';
    const core = new FakeCore()
      .on('vault_status', () => status({ unlocked: true, mode }))
      .on('vault_set_password', () => {
        mode = 'password';
        return null;
      })
      .fail('vault_remove_password', 'Parola yanlış.');
    const vault = new VaultController(core.invoke);
    expect(await vault.setPassword(null, 'yeni-parola')).toBe(true);
    expect(core.calls[0].args).toEqual({ current: null, newPassword: 'yeni-parola' });
    expect(vault.get()).toMatchObject({ stage: 'ready', status: { mode: 'password' } });
    expect(await vault.removePassword('yanlış')).toBe(false);
    expect(core.calls.at(-1)).toEqual({ command: 'vault_remove_password', args: { current: 'yanlış' } });
    expect(vault.get()).toMatchObject({ stage: 'ready', error: 'Parola yanlış.' });
  });

  // The success path (restore, then the vault opens with the same phrase) runs against the
  // real core in e2e/vault.spec.ts; these are the answers a real core rarely gives.
  it('restore sends the phrase; a cancelled dialog changes nothing; a restored vault that does not open shows the unlock screen with the reason', async () => {
    let answer = false;
    const core = new FakeCore()
      .on('vault_restore', () => answer)
      .fail('vault_unlock_with_recovery_phrase', 'Kasa dosyası okunamadı.')
      .on('vault_status', () => status({ mode: null }));
    const vault = new VaultController(core.invoke);
    await vault.restore('bir iki');
    expect(core.calls).toEqual([{ command: 'vault_restore', args: { phrase: 'bir iki' } }]);
    expect(vault.get()).toMatchObject({ stage: 'loading', error: null, busy: false });
    answer = true;
    await vault.restore('bir iki');
    expect(core.names().slice(1)).toEqual(['vault_restore', 'vault_unlock_with_recovery_phrase', 'vault_status', 'vault_status']);
    expect(core.calls[2].args).toEqual({ phrase: 'bir iki' });
    expect(vault.get()).toMatchObject({ stage: 'unlock', error: 'Kasa dosyası okunamadı.', busy: false });
  });

  it('of two overlapping refreshes the one that finishes last decides', async () => {
    const core = new FakeCore().on('vault_status', 'defer');
    const vault = new VaultController(core.invoke);
    const first = vault.refresh();
    const second = vault.refresh();
    core.take('vault_status').resolve(status({ unlocked: true }));
    await first;
    core.take('vault_status').reject('okunamadı');
    await second;
    expect(vault.get()).toMatchObject({ stage: 'error', error: 'okunamadı' });
  });
});

describe('how the key is kept after a phrase unlock', () => {
  it.each([
    ['a new master password', (v: VaultController) => v.keepKeyWithPassword('yeni parola 1'), 'vault_set_password', { current: null, newPassword: 'yeni parola 1' }],
    ['the keychain', (v: VaultController) => v.keepKeyInKeychain(), 'vault_keep_key_in_keychain', {}],
  ] as const)('the core asks; choosing %s ends the question and opens the vault', async (_name, choose, command, args) => {
    let unlocked = false;
    const core = new FakeCore()
      .on('vault_unlock_with_recovery_phrase', () => {
        unlocked = true;
        return { keyStorageChoice: true };
      })
      .on(command, () => null)
      .on('vault_status', () => status({ mode: null, unlocked }));
    const vault = new VaultController(core.invoke);
    expect(await vault.unlockWithRecoveryPhrase('bir iki')).toBe(true);
    expect(vault.get()).toMatchObject({ keyStorageChoice: true, keychainWarning: null });
    expect(core.names()).toEqual(['vault_unlock_with_recovery_phrase']);
    expect(await choose(vault)).toBe(true);
    expect(core.calls[1]).toEqual({ command, args });
    expect(vault.get()).toMatchObject({ keyStorageChoice: false, stage: 'ready' });
  });

  it('a refused choice keeps the question with the reason', async () => {
    const core = new FakeCore()
      .on('vault_unlock_with_recovery_phrase', () => ({ keyStorageChoice: true }))
      .fail('vault_set_password', 'Parola en az 8 karakter olmalı.');
    const vault = new VaultController(core.invoke);
    await vault.unlockWithRecoveryPhrase('bir iki');
    expect(await vault.keepKeyWithPassword('kısa')).toBe(false);
    expect(vault.get()).toMatchObject({ keyStorageChoice: true, error: 'Parola en az 8 karakter olmalı.' });
  });

  it('a password unlock that leaves a keychain copy shows the warning before the workspace', async () => {
    const core = new FakeCore().on('vault_unlock_with_password', () => ({ keychainWarning: 'Kasa açıldı. Kopya silinemedi.' }));
    const vault = new VaultController(core.invoke);
    expect(await vault.unlockWithPassword('parola')).toBe(true);
    expect(vault.get().keychainWarning).toBe('Kasa açıldı. Kopya silinemedi.');
    expect(core.names()).toEqual(['vault_unlock_with_password']);
  });
});

describe('what lock means', () => {
  it('the last setup step turns auto-lock on only when asked', async () => {
    for (const minutes of [0, 15]) {
      const core = new FakeCore()
        .on('vault_confirm_recovery_phrase', () => null)
        .on('vault_set_auto_lock', () => null)
        .on('vault_status', () => status({ unlocked: true, mode: 'keychain' }));
      const vault = new VaultController(core.invoke);
      await vault.finishSetup(minutes);
      const set = core.calls.filter((c) => c.command === 'vault_set_auto_lock');
      expect(set).toEqual(minutes > 0 ? [{ command: 'vault_set_auto_lock', args: { minutes } }] : []);
      expect(vault.get().stage).toBe('ready');
    }
  });

  it('the keychain lock screen’s way to the master password opens the vault and asks for Ayarlar › Kasa', async () => {
    let unlocked = false;
    const core = new FakeCore()
      .on('vault_unlock', () => {
        unlocked = true;
        return null;
      })
      .on('vault_status', () => status({ unlocked, mode: 'keychain' }));
    const vault = new VaultController(core.invoke);
    expect(await vault.unlockForMasterPassword()).toBe(true);
    expect(vault.get()).toMatchObject({ stage: 'ready', settingsRequest: 'vault' });
    vault.settingsShown();
    expect(vault.get().settingsRequest).toBeNull();
  });
});
