import type { Stage, VaultController } from './controller';

/** Calls `changed` with the vault's stage now and each time it becomes a different one. */
export function followStage(vault: VaultController, changed: (stage: Stage) => void): () => void {
  let stage = vault.get().stage;
  const off = vault.subscribe(() => {
    const next = vault.get().stage;
    if (next === stage) return;
    stage = next;
    changed(stage);
  });
  changed(stage);
  return off;
}
