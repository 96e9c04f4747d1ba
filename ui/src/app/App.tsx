import { useEffect, useMemo } from 'preact/hooks';
import { invoke as defaultInvoke, type Invoke } from '../bridge';
import { ChatController } from '../chat/controller';
import { Workspace } from '../chat/Workspace';
import { VaultController } from '../vault/controller';
import { VaultScreens } from '../vault/VaultScreens';
import { startActivityPing } from '../vault/activityPing';
import { watchForCoreLock } from '../vault/lockWatch';
import { AppContext, type AppServices } from './context';
import { useExtensions } from './mounts';
import { useStore } from './store';

/** The page's root: the vault stage machine, and the workspace once the vault is open. */
export function App({ invoke = defaultInvoke }: { invoke?: Invoke }) {
  const services = useMemo<AppServices>(() => {
    // Every controller's calls go through the watch, so whichever call first meets a vault
    // the core locked by itself brings up the unlock screen.
    let vault: VaultController | null = null;
    const watched = watchForCoreLock(invoke, () => void vault?.lockedByCore());
    vault = new VaultController(watched);
    return { invoke: watched, vault, chat: new ChatController(watched) };
  }, [invoke]);
  const extensions = useExtensions(services);
  const vault = useStore(services.vault);

  useEffect(() => {
    void services.vault.refresh();
  }, [services]);

  const ready = vault.stage === 'ready';
  useEffect(() => {
    if (ready) services.chat.vaultOpened();
    else services.chat.vaultClosed();
  }, [ready, services]);
  useEffect(() => (ready ? startActivityPing(services.invoke) : undefined), [ready, services]);

  return (
    <AppContext.Provider value={{ ...services, extensions }}>
      {ready ? <Workspace /> : <VaultScreens />}
    </AppContext.Provider>
  );
}
