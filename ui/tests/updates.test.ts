import { describe, expect, it, vi } from 'vitest';
import type { OnShellEvent, ShellEventName, ShellEvents } from '../src/bridge';
import { bannerText, CHECK_INTERVAL_MS, UpdateController, type UpdateState } from '../src/updates/controller';
import { FakeCore, flush } from './fakeBridge';

/** The shell's event channel, driven by the test with the payloads the shell declares. */
class ShellChannel {
  private handlers = new Map<string, Set<(payload: never) => void>>();
  readonly on: OnShellEvent = (name, handler) => {
    const set = this.handlers.get(name) ?? new Set();
    set.add(handler);
    this.handlers.set(name, set);
    return () => set.delete(handler);
  };
  emit<E extends ShellEventName>(name: E, payload: ShellEvents[E]): void {
    for (const h of this.handlers.get(name) ?? []) (h as (p: ShellEvents[E]) => void)(payload);
  }
  count(): number {
    return [...this.handlers.values()].reduce((n, s) => n + s.size, 0);
  }
}

const found = { version: '1.4.0', currentVersion: '1.3.2', date: '2026-12-01T00:00:00Z', body: 'Düzeltmeler' };

function controller(core: FakeCore, available = true) {
  const events = new ShellChannel();
  const updates = new UpdateController({ invoke: core.invoke, onEvent: events.on, available });
  return { updates, events };
}

describe('check', () => {
  it('checks at start and every six hours; a later empty or failed check keeps the offer', async () => {
    vi.useFakeTimers();
    try {
      const core = new FakeCore().on('updater:check', () => null);
      const { updates } = controller(core);
      updates.start();
      await vi.advanceTimersByTimeAsync(0);
      expect(core.names()).toEqual(['updater:check']);
      expect(updates.get().version).toBeNull();
      core.on('updater:check', () => found);
      await vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS);
      expect(updates.get().version).toBe('1.4.0');
      core.on('updater:check', () => null);
      await vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS);
      core.fail('updater:check', 'update endpoint did not respond with a successful status code');
      await vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS);
      expect(core.names()).toHaveLength(4);
      expect(updates.get()).toEqual({ version: '1.4.0', installing: false, progress: null, error: null });
      updates.stop();
    } finally {
      vi.useRealTimers();
    }
  });

  it('without the shell updater (a browser) nothing is asked and nothing is found', async () => {
    const core = new FakeCore();
    const { updates } = controller(core, false);
    await updates.check();
    expect(core.calls).toEqual([]);
    expect(updates.get().version).toBeNull();
  });
});

describe('install', () => {
  async function withUpdate() {
    const core = new FakeCore().on('updater:check', () => found).on('updater:download_and_install', 'defer').on('process:restart', () => null);
    const c = controller(core);
    await c.updates.check();
    return { core, ...c };
  }

  it('does nothing when no update is stored', async () => {
    const core = new FakeCore();
    const { updates } = controller(core);
    await updates.install();
    expect(core.calls).toEqual([]);
    expect(updates.get().installing).toBe(false);
  });

  it('shows the share received when the size is known, capped at 1, then restarts', async () => {
    const { core, updates, events } = await withUpdate();
    const run = updates.install();
    expect(updates.get()).toMatchObject({ installing: true, progress: null });
    events.emit('updater:started', { contentLength: 1000 });
    events.emit('updater:progress', { chunkLength: 420 });
    expect(updates.get().progress).toBeCloseTo(0.42);
    expect(bannerText(updates.get()).text).toBe('Orvane AI Masaüstü 1.4.0 indiriliyor… %42');
    events.emit('updater:progress', { chunkLength: 700 });
    expect(updates.get().progress).toBe(1);
    events.emit('updater:finished', {});
    core.take('updater:download_and_install').resolve(null);
    await run;
    expect(core.names()).toEqual(['updater:check', 'updater:download_and_install', 'process:restart']);
    expect(events.count()).toBe(0);
  });

  it.each([[{ contentLength: null }], [{ contentLength: 0 }]])('with no announced size (%j) no percentage shows', async (started) => {
    const { core, updates, events } = await withUpdate();
    const run = updates.install();
    events.emit('updater:started', started);
    for (let i = 0; i < 3; i++) {
      events.emit('updater:progress', { chunkLength: 4096 });
      expect(updates.get().progress).toBeNull();
      expect(bannerText(updates.get()).text).toBe('Orvane AI Masaüstü 1.4.0 indiriliyor…');
    }
    core.take('updater:download_and_install').resolve(null);
    await run;
  });

  it('a failed download shows the error and "Yeniden dene" runs again on the same update', async () => {
    const { core, updates, events } = await withUpdate();
    const run = updates.install();
    events.emit('updater:started', { contentLength: 100 });
    events.emit('updater:progress', { chunkLength: 50 });
    core.take('updater:download_and_install').reject('imza doğrulanamadı');
    await run;
    expect(updates.get()).toMatchObject({ installing: false, error: 'imza doğrulanamadı', version: '1.4.0' });
    expect(bannerText(updates.get())).toEqual({ text: 'Güncelleme kurulamadı: imza doğrulanamadı', button: 'Yeniden dene' });
    const again = updates.install();
    expect(updates.get()).toMatchObject({ installing: true, progress: null, error: null });
    // The count starts afresh: 30 of 100 is 30 %, not 80 %.
    events.emit('updater:started', { contentLength: 100 });
    events.emit('updater:progress', { chunkLength: 30 });
    expect(updates.get().progress).toBeCloseTo(0.3);
    core.take('updater:download_and_install').resolve(null);
    await again;
    await flush();
    expect(core.names().filter((n) => n === 'process:restart')).toHaveLength(1);
  });

  it('a failed restart is shown like a failed install', async () => {
    const { core, updates } = await withUpdate();
    core.on('updater:download_and_install', () => null).fail('process:restart', 'uygulama yeniden başlatılamadı: izin yok');
    await updates.install();
    expect(updates.get()).toMatchObject({ installing: false, error: 'uygulama yeniden başlatılamadı: izin yok' });
  });
});

describe('bannerText', () => {
  const base: UpdateState = { version: '2.0.1', installing: false, progress: null, error: null };
  it.each<[Partial<UpdateState>, string, string]>([
    [{}, 'Orvane AI Masaüstü 2.0.1 hazır. Kurulunca uygulama yeniden başlar; kasanız ve sohbetleriniz yerinde kalır.', 'Güncelle ve yeniden başlat'],
    [{ installing: true }, 'Orvane AI Masaüstü 2.0.1 indiriliyor…', 'Güncelle ve yeniden başlat'],
    [{ installing: true, progress: 0.005 }, 'Orvane AI Masaüstü 2.0.1 indiriliyor… %1', 'Güncelle ve yeniden başlat'],
    [{ installing: true, progress: 0 }, 'Orvane AI Masaüstü 2.0.1 indiriliyor… %0', 'Güncelle ve yeniden başlat'],
    [{ error: 'ağ hatası' }, 'Güncelleme kurulamadı: ağ hatası', 'Yeniden dene'],
  ])('%j', (changes, text, button) => {
    expect(bannerText({ ...base, ...changes })).toEqual({ text, button });
  });
});
