import { followStage } from '../vault/stage';
import type { VaultPrefsController } from '../settings/vaultPrefs';
import type { VaultController } from '../vault/controller';
import type { IdleLock } from './idleLock';

/**
 * Runs the idle lock while the workspace is shown (`ready`), with the idle time the vault
 * keeps; a new time or a stage change restarts it. Answers the function that stops it.
 */
export function lockWhenIdle(idleLock: IdleLock, vault: VaultController, prefs: VaultPrefsController): () => void {
  let ready = false;
  const apply = () => idleLock.configure(ready, prefs.get().autoLockMinutes);
  const offPrefs = prefs.subscribe(apply);
  const offStage = followStage(vault, (stage) => {
    ready = stage === 'ready';
    apply();
  });
  return () => {
    offStage();
    offPrefs();
    idleLock.dispose();
  };
}
