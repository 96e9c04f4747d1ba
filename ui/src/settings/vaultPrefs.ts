// The vault preferences controller: the idle-lock time kept in the vault, and the backup.
// Created once at the page's root; `notice` and `error` live for the page's whole life.
import { serviceKey, useService } from '../state/services';
import { errorText, type Invoke } from '../bridge';
import { Store } from '../state/store';
import type { Stage } from '../vault/controller';

export interface VaultPrefsState {
  /** Idle time before the vault locks, in minutes; 0 means never. */
  autoLockMinutes: number;
  busy: boolean;
  error: string | null;
  notice: string | null;
}

export class VaultPrefsController extends Store<VaultPrefsState> {
  /** Counts stage changes; a preference read answered after leaving `ready` is dropped. */
  private stageTicket = 0;

  constructor(private readonly invoke: Invoke) {
    super({ autoLockMinutes: 0, busy: false, error: null, notice: null });
  }

  /** Follows the vault's stage: each time it becomes `ready`, the idle time is read again. */
  stageChanged(stage: Stage): Promise<void> {
    this.stageTicket += 1;
    if (stage !== 'ready') return Promise.resolve();
    return this.load(this.stageTicket);
  }

  private async load(ticket: number): Promise<void> {
    try {
      const prefs = await this.invoke('vault_prefs_get');
      if (ticket !== this.stageTicket) return;
      if (typeof prefs?.autoLockMinutes === 'number') this.patch({ autoLockMinutes: prefs.autoLockMinutes });
    } catch {
      // The previous value stays; nothing is shown.
    }
  }

  /** A new action in the vault section starts: what the last one said is no longer current. */
  clearNotices(): void {
    if (this.get().error !== null || this.get().notice !== null) this.patch({ error: null, notice: null });
  }

  /** Confirms an action that succeeded elsewhere (a password change). */
  announce(notice: string): void {
    this.patch({ error: null, notice });
  }

  /** Stores a new idle time; a failure brings the previous one back. */
  async setAutoLock(minutes: number): Promise<void> {
    const before = this.get().autoLockMinutes;
    this.patch({ autoLockMinutes: minutes, error: null, notice: null });
    try {
      await this.invoke('vault_set_auto_lock', { minutes });
    } catch (failure) {
      this.patch({ autoLockMinutes: before, error: errorText(failure) });
    }
  }

  /** Backs the vault up to a file the user picks in the core's save dialog. */
  async backup(): Promise<void> {
    this.patch({ busy: true, error: null, notice: null });
    try {
      const path = await this.invoke('vault_backup');
      if (typeof path === 'string') this.patch({ notice: `Yedek kaydedildi: ${path}` });
    } catch (failure) {
      this.patch({ error: errorText(failure) });
    } finally {
      this.patch({ busy: false });
    }
  }
}

/** The page's one VaultPrefsController, as views reach it. */
export const PREFS = serviceKey<VaultPrefsController>('prefs');

export function usePrefs(): VaultPrefsController {
  return useService(PREFS);
}
