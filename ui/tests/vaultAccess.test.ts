// The vault controller's side of the core's protections: the countdown after repeated
// wrong unlocks, the keychain warning after a phrase unlock, and the unlock screen after
// the core locked an idle vault by itself. The fake core only delays, orders and fails;
// the core's own rules are tested against the real core.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LOCKED_TEXT, VaultController, waitText } from '../src/vault/controller';
import { PING_INTERVAL_MS, startActivityPing } from '../src/idle/activityPing';
import { watchForCoreLock } from '../src/vault/lockWatch';
import { FakeCore, vaultStatus } from './fakeBridge';

const locked = vaultStatus;

describe('unlock pause', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('counts the core pause down after a wrong password, then lets the user try again', async () => {
    const core = new FakeCore()
      .on('vault_status', () => locked({ unlockWaitSeconds: 2 }))
      .fail('vault_unlock_with_password', 'Kasa açılamadı — anahtar veya parola hatalı.');
    const vault = new VaultController(core.invoke);
    expect(await vault.unlockWithPassword('yanlış')).toBe(false);
    expect(vault.get()).toMatchObject({ waitSeconds: 2, error: 'Kasa açılamadı — anahtar veya parola hatalı.' });
    await vi.advanceTimersByTimeAsync(1000);
    expect(vault.get().waitSeconds).toBe(1);
    await vi.advanceTimersByTimeAsync(1000);
    expect(vault.get().waitSeconds).toBe(0);
    expect(vi.getTimerCount()).toBe(0);
    expect(waitText(7)).toBe('Çok fazla hatalı deneme. Yeniden denemek için 7 saniye bekleyin.');
  });

  it('a page opened during a pause shows the rest of it', async () => {
    const core = new FakeCore().on('vault_status', () => locked({ unlockWaitSeconds: 12 }));
    const vault = new VaultController(core.invoke);
    await vault.refresh();
    expect(vault.get()).toMatchObject({ stage: 'unlock', waitSeconds: 12 });
  });
});

describe('keychain warning after a phrase unlock', () => {
  it('holds the workspace back until the warning is read', async () => {
    let unlocked = false;
    const warning = 'Kasa açıldı, ama anahtarı bu cihazın anahtar zincirine yazılamadı.';
    const core = new FakeCore()
      .on('vault_status', () => locked({ mode: 'keychain', unlocked }))
      .on('vault_unlock_with_recovery_phrase', () => {
        unlocked = true;
        return { keychainWarning: warning };
      });
    const vault = new VaultController(core.invoke);
    await vault.refresh({ autoUnlock: false });
    expect(await vault.unlockWithRecoveryPhrase('on iki kelime')).toBe(true);
    expect(vault.get()).toMatchObject({ stage: 'unlock', keychainWarning: warning });
    await vault.acknowledgeKeychainWarning();
    expect(vault.get()).toMatchObject({ stage: 'ready', keychainWarning: null });
    // Acknowledging must not try the keychain again.
    expect(core.names()).not.toContain('vault_unlock');
  });
});

describe('a vault the core locked by itself', () => {
  it('the next failing call brings up the unlock screen; other failures do not', async () => {
    let unlocked = true;
    const core = new FakeCore()
      .on('vault_status', () => locked({ mode: 'keychain', unlocked }))
      .on('conversation_list', () => {
        throw unlocked ? 'Veritabanı meşgul.' : LOCKED_TEXT;
      });
    let vault: VaultController | null = null;
    const watched = watchForCoreLock(core.invoke, () => void vault?.lockedByCore());
    vault = new VaultController(watched);
    await vault.refresh();
    expect(vault.get().stage).toBe('ready');
    await expect(watched('conversation_list')).rejects.toThrow('Veritabanı meşgul.');
    expect(vault.get().stage).toBe('ready');
    unlocked = false;
    await expect(watched('conversation_list')).rejects.toThrow(LOCKED_TEXT);
    await vi.waitFor(() => expect(vault?.get().stage).toBe('unlock'));
    // No automatic keychain reopen after a lock.
    expect(core.names()).not.toContain('vault_unlock');
  });
});

describe('activity ping', () => {
  it('input tells the core at most once per interval, and not after stopping', async () => {
    const core = new FakeCore().on('vault_status', () => locked({ unlocked: true }));
    const target = new EventTarget();
    let clock = 0;
    const stop = startActivityPing(core.invoke, target, () => clock);
    const input = (name: string) => target.dispatchEvent(new Event(name));
    input('keydown');
    clock = PING_INTERVAL_MS - 1;
    input('mousemove');
    expect(core.names()).toEqual([]);
    clock = PING_INTERVAL_MS;
    input('keydown');
    input('wheel');
    expect(core.names()).toEqual(['vault_status']);
    stop();
    clock = 10 * PING_INTERVAL_MS;
    input('keydown');
    expect(core.names()).toEqual(['vault_status']);
  });
});
