import { followStage } from '../vault/stage';
import type { VaultController } from '../vault/controller';
import type { MaskingSettingsController } from './maskingSettings';
import type { VaultPrefsController } from './vaultPrefs';

/** The masking settings and dictionary load each time the vault opens; so do its preferences. */
export function loadSettingsWithVault(vault: VaultController, masking: MaskingSettingsController, prefs: VaultPrefsController): () => void {
  return followStage(vault, (stage) => {
    if (stage === 'ready') void masking.vaultOpened();
    else masking.vaultClosed();
    void prefs.stageChanged(stage);
  });
}
