import { followStage } from '../vault/stage';
import type { VaultController } from '../vault/controller';
import type { AssistantController } from './controller';

/** The AI connection is read each time the vault opens and forgotten when it closes. */
export function loadConnectionWithVault(vault: VaultController, assistant: AssistantController): () => void {
  return followStage(vault, (stage) => {
    if (stage === 'ready') void assistant.vaultOpened();
    else assistant.vaultClosed();
  });
}
