import { useEffect, useMemo } from 'preact/hooks';
import { inWindowShell, invoke as defaultInvoke, onShellEvent, type Invoke } from '../bridge';
import { Workspace } from '../chat/Workspace';
import { VaultScreens } from '../vault/VaultScreens';
import { startActivityPing } from '../vault/activityPing';
import { AppContext } from './context';
import { connectServices, createServices } from './services';
import { useStore } from './store';

/** The page's root: the vault stage machine, and the workspace once the vault is open. */
export function App({ invoke = defaultInvoke }: { invoke?: Invoke }) {
  const services = useMemo(
    () => createServices(invoke, { target: window, updates: { onEvent: onShellEvent, available: inWindowShell() } }),
    [invoke],
  );
  useEffect(() => connectServices(services), [services]);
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

  return <AppContext.Provider value={services}>{ready ? <Workspace /> : <VaultScreens />}</AppContext.Provider>;
}
