import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ACTIVITY_EVENTS, IdleLock } from '../src/idle/idleLock';
import { VaultPrefsController } from '../src/settings/vaultPrefs';
import { FakeCore } from './fakeBridge';

// The idle lock wired to the vault (locking after the stored time, again after the next unlock,
// never with "Kapalı") is walked against the real core in e2e/idle.spec.ts.
const MIN = 60_000;

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

function idle(minutes: number) {
  const target = new EventTarget();
  const onIdle = vi.fn();
  const lock = new IdleLock(target, onIdle);
  lock.configure(true, minutes);
  return { target, onIdle, lock };
}

describe('IdleLock', () => {
  it('locks after the chosen time without input', () => {
    const { onIdle } = idle(5);
    vi.advanceTimersByTime(5 * MIN - 1);
    expect(onIdle).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(onIdle).toHaveBeenCalledTimes(1);
  });

  it('a mouse move at 4:59 postpones the lock by a full five minutes', () => {
    const { target, onIdle } = idle(5);
    vi.advanceTimersByTime(4 * MIN + 59_000);
    target.dispatchEvent(new Event('mousemove'));
    vi.advanceTimersByTime(5 * MIN - 1);
    expect(onIdle).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(onIdle).toHaveBeenCalledTimes(1);
  });

  it.each(ACTIVITY_EVENTS)('%s counts as activity', (name) => {
    const { target, onIdle } = idle(1);
    vi.advanceTimersByTime(MIN - 10);
    target.dispatchEvent(new Event(name));
    vi.advanceTimersByTime(MIN - 10);
    expect(onIdle).not.toHaveBeenCalled();
  });

  it('other events do not', () => {
    const { target, onIdle } = idle(1);
    vi.advanceTimersByTime(MIN - 10);
    target.dispatchEvent(new Event('scroll'));
    vi.advanceTimersByTime(10);
    expect(onIdle).toHaveBeenCalledTimes(1);
  });

  it('0 runs no timer and listens for nothing', () => {
    const target = new EventTarget();
    const add = vi.spyOn(target, 'addEventListener');
    const onIdle = vi.fn();
    const lock = new IdleLock(target, onIdle);
    lock.configure(true, 0);
    expect(lock.running).toBe(false);
    expect(add).not.toHaveBeenCalled();
    vi.advanceTimersByTime(48 * 60 * MIN);
    expect(onIdle).not.toHaveBeenCalled();
  });

  it('a changed time restarts the countdown with the new length at once', () => {
    const { lock, onIdle } = idle(30);
    vi.advanceTimersByTime(20 * MIN);
    lock.configure(true, 15);
    vi.advanceTimersByTime(15 * MIN - 1);
    expect(onIdle).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(onIdle).toHaveBeenCalledTimes(1);
  });

  it('leaving ready cancels the timer and removes the listeners', () => {
    const { target, lock, onIdle } = idle(5);
    const remove = vi.spyOn(target, 'removeEventListener');
    lock.configure(false, 5);
    expect(remove).toHaveBeenCalledTimes(ACTIVITY_EVENTS.length);
    vi.advanceTimersByTime(60 * MIN);
    expect(onIdle).not.toHaveBeenCalled();
    target.dispatchEvent(new Event('keydown'));
    vi.advanceTimersByTime(60 * MIN);
    expect(onIdle).not.toHaveBeenCalled();
  });
});

describe('VaultPrefsController', () => {
  it('reads the idle time each time the stage becomes ready; a failure keeps the old one', async () => {
    const core = new FakeCore().on('vault_prefs_get', () => ({ autoLockMinutes: 15 }));
    const prefs = new VaultPrefsController(core.invoke);
    await prefs.stageChanged('ready');
    expect(prefs.get().autoLockMinutes).toBe(15);
    core.fail('vault_prefs_get', 'Kasa kilitli. Önce kasayı açın.');
    await prefs.stageChanged('unlock');
    await prefs.stageChanged('ready');
    expect(prefs.get()).toMatchObject({ autoLockMinutes: 15, error: null });
  });

  it('ignores an answer that arrives after the stage left ready', async () => {
    const core = new FakeCore().on('vault_prefs_get', 'defer');
    const prefs = new VaultPrefsController(core.invoke);
    const load = prefs.stageChanged('ready');
    await prefs.stageChanged('unlock');
    core.take('vault_prefs_get').resolve({ autoLockMinutes: 5 });
    await load;
    expect(prefs.get().autoLockMinutes).toBe(0);
  });

  it('setAutoLock shows the new time at once and puts the old one back on failure', async () => {
    const core = new FakeCore().on('vault_set_auto_lock', 'defer');
    const prefs = new VaultPrefsController(core.invoke);
    const done = prefs.setAutoLock(30);
    expect(prefs.get().autoLockMinutes).toBe(30);
    expect(core.calls).toEqual([{ command: 'vault_set_auto_lock', args: { minutes: 30 } }]);
    core.take('vault_set_auto_lock').reject('otomatik kilit süresi en fazla 24 saat olabilir');
    await done;
    expect(prefs.get()).toMatchObject({ autoLockMinutes: 0, error: 'otomatik kilit süresi en fazla 24 saat olabilir' });
    core.on('vault_set_auto_lock', () => null);
    await prefs.setAutoLock(5);
    expect(prefs.get()).toMatchObject({ autoLockMinutes: 5, error: null });
  });

  it.each([
    ['a saved backup', () => '/home/a/Orvane-Kasa-2026-12-15.orvanekasa', { notice: 'Yedek kaydedildi: /home/a/Orvane-Kasa-2026-12-15.orvanekasa', error: null }],
    ['a cancelled dialog', () => null, { notice: null, error: null }],
    ['a failure', () => { throw 'yedek kasanın kendisinin üzerine yazılamaz'; }, { notice: null, error: 'yedek kasanın kendisinin üzerine yazılamaz' }],
  ])('backup: %s', async (_name, answer, expected) => {
    const core = new FakeCore().on('vault_backup', answer);
    const prefs = new VaultPrefsController(core.invoke);
    // A notice and an error from before are cleared by the next backup.
    core.on('vault_set_auto_lock', () => { throw 'eski hata'; });
    await prefs.setAutoLock(5);
    const run = prefs.backup();
    expect(prefs.get()).toMatchObject({ busy: true, error: null, notice: null });
    await run;
    expect(prefs.get()).toMatchObject({ busy: false, ...expected });
  });
});
