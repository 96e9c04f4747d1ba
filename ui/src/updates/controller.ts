// The update controller: asks the window shell's updater for a newer version at start and
// every six hours, and downloads, installs and restarts on request with a progress read-out.
// Outside the window (a browser through `orvane serve`) no updater exists and nothing is found.
import { serviceKey, useService } from '../state/services';
import { errorText, type Invoke, type OnShellEvent } from '../bridge';
import { Store } from '../state/store';

export const CHECK_INTERVAL_MS = 21_600_000;

/** What the updater's check answers for a newer version. */
import type { FoundUpdate } from '../bridge';
export type { FoundUpdate };

export interface UpdateState {
  /** Version of the update found; the banner shows while it is set. */
  version: string | null;
  installing: boolean;
  /** Share of the package received, 0 to 1; null while the size is unknown. */
  progress: number | null;
  error: string | null;
}

export interface UpdateServices {
  invoke: Invoke;
  /** Subscribes to an event of the window shell. */
  onEvent: OnShellEvent;
  /** Whether the shell's updater exists (only inside the window). */
  available: boolean;
  setInterval?: (callback: () => void, ms: number) => unknown;
  clearInterval?: (handle: unknown) => void;
}

/** A byte count from the shell; an unknown or nonsensical one counts as none. */
function byteCount(value: number | null): number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : 0;
}

export class UpdateController extends Store<UpdateState> {
  private update: FoundUpdate | null = null;
  private interval: unknown = null;

  constructor(private readonly services: UpdateServices) {
    super({ version: null, installing: false, progress: null, error: null });
  }

  /** Checks once now and then every six hours while the page lives. */
  start(): void {
    if (this.interval !== null) return;
    void this.check();
    const every = this.services.setInterval ?? ((cb, ms) => globalThis.setInterval(cb, ms));
    this.interval = every(() => void this.check(), CHECK_INTERVAL_MS);
  }

  stop(): void {
    if (this.interval === null) return;
    const clear = this.services.clearInterval ?? ((h) => globalThis.clearInterval(h as ReturnType<typeof setInterval>));
    clear(this.interval);
    this.interval = null;
  }

  /** One check: a found update is stored and offered; none or a failure changes nothing. */
  async check(): Promise<void> {
    if (!this.services.available) return;
    try {
      const found = await this.services.invoke('updater:check');
      if (found && typeof found.version === 'string') {
        this.update = found;
        this.patch({ version: found.version });
      }
    } catch {
      // Check failures are not shown; an update found earlier stays offered.
    }
  }

  /** Downloads and installs the stored update, then restarts the program. */
  async install(): Promise<void> {
    if (!this.update) return;
    this.patch({ installing: true, progress: null, error: null });
    let total = 0;
    let received = 0;
    const unsubscribe = [
      this.services.onEvent('updater:started', ({ contentLength }) => {
        total = byteCount(contentLength);
      }),
      this.services.onEvent('updater:progress', ({ chunkLength }) => {
        received += byteCount(chunkLength);
        this.patch({ progress: total > 0 ? Math.min(received / total, 1) : null });
      }),
    ];
    try {
      await this.services.invoke('updater:download_and_install');
      await this.services.invoke('process:restart');
    } catch (failure) {
      this.patch({ installing: false, error: errorText(failure) });
    } finally {
      for (const off of unsubscribe) off();
    }
  }
}

export const PRODUCT_NAME = 'Orvane AI Masaüstü';

/** The banner's text and button for a state with a known version. */
export function bannerText(state: UpdateState): { text: string; button: string } {
  if (state.error !== null) return { text: `Güncelleme kurulamadı: ${state.error}`, button: 'Yeniden dene' };
  const button = 'Güncelle ve yeniden başlat';
  const name = `${PRODUCT_NAME} ${state.version ?? ''}`;
  if (state.installing) {
    const percent = state.progress === null ? '' : ` %${Math.round(state.progress * 100)}`;
    return { text: `${name} indiriliyor…${percent}`, button };
  }
  return { text: `${name} hazır. Kurulunca uygulama yeniden başlar; kasanız ve sohbetleriniz yerinde kalır.`, button };
}

/** The page's one UpdateController, as views reach it. */
export const UPDATES = serviceKey<UpdateController>('updates');

export function useUpdates(): UpdateController {
  return useService(UPDATES);
}
