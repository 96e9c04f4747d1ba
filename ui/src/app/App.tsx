import { useEffect, useMemo } from 'preact/hooks';
import { inWindowShell, invoke as defaultInvoke, onShellEvent, type Invoke } from '../bridge';
import { Workspace } from './Workspace';
import { VaultScreens } from '../vault/VaultScreens';
import { startActivityPing } from '../idle/activityPing';
import { ServicesProvider } from '../state/services';
import { connectServices, createServices, serviceMapOf } from './services';
import { useStore } from '../state/store';

/** The page's root: the vault stage machine, and the workspace once the vault is open. */
export function App({ invoke = defaultInvoke }: { invoke?: Invoke }) {
  const services = useMemo(
    () => createServices(invoke, { target: window, updates: { onEvent: onShellEvent, available: inWindowShell() } }),
    [invoke],
  );
  const provided = useMemo(() => serviceMapOf(services), [services]);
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

  return <ServicesProvider value={provided}>{ready ? <Workspace /> : <VaultScreens />}</ServicesProvider>;
}
