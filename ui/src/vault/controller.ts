// The vault controller: which of the five stages the page shows, and every vault lifecycle
// action of the page. It lives at the page's root for the page's whole life.
import { serviceKey, useService } from '../state/services';
import { errorText, type ArgsParameter, type CommandName, type Invoke, type ResultOf } from '../bridge';
import { Store } from '../state/store';

export type Stage = 'loading' | 'error' | 'setup' | 'unlock' | 'ready';
import type { StorageMode, VaultStatus } from '../bridge';
export type { StorageMode, VaultStatus };

/** What locking protects when the keychain keeps the key, said on the lock screen and by the auto-lock setting. */
export const KEYCHAIN_LOCK_TEXT =
  'Anahtar zinciri kipinde kilit yalnızca ekranı gizler: bu bilgisayarda oturumunuzu açabilen biri kasayı parola sormadan açabilir. Gerçek bir kilit için Ayarlar › Kasa bölümünden bir ana parola belirleyin.';

/** The core's answer to a command that needs the vault open while it is locked. */
export const LOCKED_TEXT = 'Kasa kilitli. Önce kasayı açın.';

/** The countdown line of the unlock screen. */
export function waitText(seconds: number): string {
  return `Çok fazla hatalı deneme. Yeniden denemek için ${seconds} saniye bekleyin.`;
}

export interface VaultState {
  stage: Stage;
  status: VaultStatus | null;
  error: string | null;
  busy: boolean;
  recoveryPhrase: string[] | null;
  keychainFailed: boolean;
  /** Seconds left before another password or phrase is taken (0: now). */
  waitSeconds: number;
  /** Why the key could not be written back after a phrase unlock; the workspace waits until it is read. */
  keychainWarning: string | null;
  /**
   * The phrase opened a vault whose key file is missing or damaged and which may have had a
   * master password: the workspace waits until the user chooses how to keep the key.
   */
  keyStorageChoice: boolean;
  /** A settings section the workspace opens once it shows (the lock screen's way to the master password). */
  settingsRequest: 'vault' | null;
}

export const initialVaultState: VaultState = {
  stage: 'loading',
  status: null,
  error: null,
  busy: false,
  recoveryPhrase: null,
  keychainFailed: false,
  waitSeconds: 0,
  keychainWarning: null,
  keyStorageChoice: false,
  settingsRequest: null,
};

/** The stage a successfully read status leads to. */
export function stageOf(status: VaultStatus): Stage {
  if (!status.exists) return 'setup';
  return status.unlocked ? 'ready' : 'unlock';
}

/** The storage mode of a status, absent when missing or unknown. */
export function modeOf(status: VaultStatus | null): StorageMode | null {
  const mode = status?.mode;
  return mode === 'keychain' || mode === 'password' ? mode : null;
}

export class VaultController extends Store<VaultState> {
  private countdown: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly invoke: Invoke) {
    super(initialVaultState);
  }

  /** Counts the core's pause down, one second at a time, for the unlock screen. */
  private startCountdown(seconds: number): void {
    if (this.countdown !== null) clearTimeout(this.countdown);
    this.countdown = null;
    this.patch({ waitSeconds: seconds });
    if (seconds <= 0) return;
    this.countdown = setTimeout(() => this.startCountdown(seconds - 1), 1000);
  }

  /** After a failed unlock: asks the core whether it now makes the user wait. */
  private async readPause(): Promise<void> {
    try {
      const status = await this.invoke('vault_status');
      this.startCountdown(status.unlockWaitSeconds ?? 0);
    } catch {
      // The error of the unlock itself is already shown.
    }
  }

  /** The core locked the vault by itself (its idle lock): show the unlock screen. */
  async lockedByCore(): Promise<void> {
    if (this.state.stage === 'ready') await this.refresh({ autoUnlock: false });
  }

  /**
   * Reads the status and derives the stage. With `autoUnlock`, a locked keychain vault is
   * opened at once; that attempt's failure is not shown, it only sets `keychainFailed`.
   */
  async refresh({ autoUnlock = true }: { autoUnlock?: boolean } = {}): Promise<void> {
    let status: VaultStatus;
    try {
      status = await this.invoke('vault_status');
    } catch (failure) {
      this.patch({ stage: 'error', error: errorText(failure) });
      return;
    }
    let keychainFailed = false;
    if (autoUnlock && status.exists && !status.unlocked && modeOf(status) === 'keychain') {
      try {
        await this.invoke('vault_unlock');
        status = await this.invoke('vault_status');
      } catch {
        keychainFailed = true;
      }
    }
    this.patch({ status, keychainFailed, error: null, stage: stageOf(status) });
    if ((status.unlockWaitSeconds ?? 0) > 0) this.startCountdown(status.unlockWaitSeconds ?? 0);
    if (status.unlocked && status.recoveryPhrasePending) await this.showPendingPhrase();
  }

  /**
   * The open vault's phrase was never confirmed (a create cut off, or the window closed on
   * the phrase): it is shown again, as right after the create, until the user confirms it.
   */
  private async showPendingPhrase(): Promise<void> {
    try {
      const pending = await this.invoke('vault_pending_recovery_phrase');
      if (pending) this.patch({ recoveryPhrase: [...pending.recoveryPhrase], stage: 'setup' });
    } catch {
      // The workspace opens; the status asks again at the next refresh.
    }
  }

  /**
   * Runs one guarded action: `busy` on and `error` cleared, the command, `busy` off. Any
   * completion without failure is a success, whatever the result. Answers whether it
   * succeeded and the command's result.
   */
  private async guarded<C extends CommandName>(
    command: C,
    ...args: ArgsParameter<C>
  ): Promise<{ ok: true; value: ResultOf<C> } | { ok: false }> {
    this.patch({ busy: true, error: null });
    try {
      const value = await this.invoke(command, ...args);
      this.patch({ busy: false });
      return { ok: true, value };
    } catch (failure) {
      this.patch({ busy: false, error: errorText(failure) });
      return { ok: false };
    }
  }

  /** Forgets the last action's error when the user starts another one. */
  clearError(): void {
    if (this.get().error !== null) this.patch({ error: null });
  }

  /** Creates the vault; the recovery phrase is held until `finishSetup`. */
  async create(password: string | null): Promise<boolean> {
    const result = await this.guarded('vault_create', {
      password: password ? password : null,
    });
    if (result.ok) this.patch({ recoveryPhrase: [...(result.value?.recoveryPhrase ?? [])] });
    return result.ok;
  }

  /** Forgets the recovery phrase and opens the new vault. */
  async finishSetup(autoLockMinutes = 0): Promise<void> {
    const confirmed = await this.guarded('vault_confirm_recovery_phrase');
    if (!confirmed.ok) return;
    // Auto-lock stays off unless the user turned it on at this last step.
    if (autoLockMinutes > 0 && !(await this.guarded('vault_set_auto_lock', { minutes: autoLockMinutes })).ok) return;
    this.patch({ recoveryPhrase: null });
    await this.refresh({ autoUnlock: true });
  }

  /** The core may answer `{ keychainWarning }`: a keychain copy of the key it could not remove. */
  async unlockWithPassword(password: string): Promise<boolean> {
    const result = await this.guarded('vault_unlock_with_password', { password });
    if (!result.ok) {
      await this.readPause();
      return false;
    }
    await this.afterUnlock(result.value);
    return true;
  }

  /**
   * The core may answer `{ keychainWarning }`: the vault opened but its key could not be
   * written back to the keychain. The warning stays on the unlock screen until read.
   */
  async unlockWithRecoveryPhrase(phrase: string): Promise<boolean> {
    const result = await this.guarded('vault_unlock_with_recovery_phrase', { phrase });
    if (!result.ok) {
      await this.readPause();
      return false;
    }
    await this.afterUnlock(result.value);
    return true;
  }

  /** A warning or a question the core answered an unlock with waits on the screen; otherwise on to the vault. */
  private async afterUnlock(answer: ResultOf<'vault_unlock_with_recovery_phrase'>): Promise<void> {
    if (answer && 'keyStorageChoice' in answer) this.patch({ keyStorageChoice: true });
    else if (answer?.keychainWarning) this.patch({ keychainWarning: answer.keychainWarning });
    else await this.refresh({ autoUnlock: true });
  }

  /** The choice after a phrase unlock: a new master password keeps the key. */
  async keepKeyWithPassword(newPassword: string): Promise<boolean> {
    const result = await this.guarded('vault_set_password', { current: null, newPassword });
    if (result.ok) await this.keyStorageChosen();
    return result.ok;
  }

  /** The choice after a phrase unlock: this device's keychain keeps the key. */
  async keepKeyInKeychain(): Promise<boolean> {
    const result = await this.guarded('vault_keep_key_in_keychain');
    if (result.ok) await this.keyStorageChosen();
    return result.ok;
  }

  private async keyStorageChosen(): Promise<void> {
    this.patch({ keyStorageChoice: false });
    await this.refresh({ autoUnlock: false });
  }

  /** The user has read the keychain warning: on to the open vault. */
  async acknowledgeKeychainWarning(): Promise<void> {
    this.patch({ keychainWarning: null });
    await this.refresh({ autoUnlock: false });
  }

  /** Opens a keychain vault and asks the workspace for Ayarlar › Kasa, where the master password is set. */
  async unlockForMasterPassword(): Promise<boolean> {
    const opened = await this.unlockWithKeychain();
    if (opened) this.patch({ settingsRequest: 'vault' });
    return opened;
  }

  /** The workspace has opened the requested section. */
  settingsShown(): void {
    if (this.state.settingsRequest !== null) this.patch({ settingsRequest: null });
  }

  async unlockWithKeychain(): Promise<boolean> {
    const result = await this.guarded('vault_unlock');
    if (result.ok) await this.refresh({ autoUnlock: true });
    else this.patch({ keychainFailed: true });
    return result.ok;
  }

  /** Locks the vault; the unlock screen follows, also for a keychain vault. */
  async lock(): Promise<boolean> {
    const result = await this.guarded('vault_lock');
    await this.refresh({ autoUnlock: false });
    return result.ok;
  }

  async setPassword(current: string | null, newPassword: string): Promise<boolean> {
    const result = await this.guarded('vault_set_password', { current, newPassword });
    if (result.ok) await this.refresh({ autoUnlock: false });
    return result.ok;
  }

  async removePassword(current: string): Promise<boolean> {
    const result = await this.guarded('vault_remove_password', { current });
    if (result.ok) await this.refresh({ autoUnlock: false });
    return result.ok;
  }

  /**
   * Restores a backup chosen in the core's open dialog, with the recovery phrase that opens
   * it: the core proves the file with the phrase's key before anything is put in place, so
   * another vault's backup or a file that is not a vault is refused (the core's Turkish
   * text is shown) and the user can pick another file or create a vault. A restored vault
   * is opened with the same phrase. A cancelled dialog changes nothing.
   */
  /** Removes a restore that the phrase has not opened yet: setup follows, for another backup or a new vault. */
  async discardRestore(): Promise<boolean> {
    const result = await this.guarded('vault_discard_restore');
    if (result.ok) await this.refresh({ autoUnlock: false });
    return result.ok;
  }

  async restore(phrase: string): Promise<boolean> {
    const result = await this.guarded('vault_restore', { phrase });
    if (!result.ok || result.value !== true) return result.ok;
    if (!(await this.unlockWithRecoveryPhrase(phrase))) {
      // The backup is in place: whatever kept it from opening, the unlock screen follows.
      const { error } = this.state;
      await this.refresh({ autoUnlock: false });
      this.patch({ error });
    }
    return true;
  }
}

/** The page's one VaultController, as views reach it. */
export const VAULT = serviceKey<VaultController>('vault');

export function useVault(): VaultController {
  return useService(VAULT);
}
