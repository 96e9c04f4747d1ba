// The controllers of the settings panel, the send flow, the idle lock and the update flow.
// They are created once at the page's root and live for the page's whole life; `connect`
// makes them follow the vault's stage.
import { useEffect, useMemo } from 'preact/hooks';
import { inWindowShell, onShellEvent } from '../bridge';
import type { AppServices } from '../app/context';
import { useStore } from '../app/store';
import { AssistantController } from '../assistant/controller';
import { SendFlow } from '../composer/sendFlow';
import { DocumentController } from '../documents/controller';
import { IdleLock, type Timers } from '../idle/idleLock';
import { UpdateController, type UpdateServices } from '../updates/controller';
import { MaskingSettingsController } from './maskingSettings';
import { VaultPrefsController } from './vaultPrefs';

export interface Extensions {
  /** The masking settings controller's error, shown in the workspace's error strip after
   *  the chat controller's own. */
  maskingError: string | null;
  masking: MaskingSettingsController;
  prefs: VaultPrefsController;
  sendFlow: SendFlow;
  documents: DocumentController;
  updates: UpdateController;
  idleLock: IdleLock;
  assistant: AssistantController;
}

export interface ExtensionEnvironment {
  /** Where activity is listened for (the window). */
  target: EventTarget;
  timers?: Timers;
  updates: Omit<UpdateServices, 'invoke'>;
}

export type ExtensionControllers = Omit<Extensions, 'maskingError'>;

export function createExtensions(services: AppServices, env: ExtensionEnvironment): ExtensionControllers {
  const masking = new MaskingSettingsController(services.invoke);
  const assistant = new AssistantController(services.invoke, services.chat);
  const sendFlow = new SendFlow(services.invoke, services.chat, masking, (id, sent, masked) => assistant.afterSend(id, sent, masked));
  return {
    masking,
    prefs: new VaultPrefsController(services.invoke),
    sendFlow,
    documents: new DocumentController(services.invoke, services.chat, sendFlow),
    updates: new UpdateController({ invoke: services.invoke, ...env.updates }),
    idleLock: new IdleLock(env.target, () => void services.vault.lock(), env.timers),
    assistant,
  };
}

/**
 * Makes the controllers follow the vault: settings and dictionary load each time it opens,
 * the idle time is read at each `ready`, and the idle lock runs only in `ready`. Starts the
 * update checks. Answers the function that undoes all of it.
 */
export function connect(services: AppServices, ext: ExtensionControllers): () => void {
  let stage = services.vault.get().stage;
  const applyIdle = () => ext.idleLock.configure(stage === 'ready', ext.prefs.get().autoLockMinutes);
  const stageChanged = () => {
    if (stage === 'ready') {
      void ext.masking.vaultOpened();
      void ext.assistant.vaultOpened();
    } else {
      ext.masking.vaultClosed();
      ext.assistant.vaultClosed();
    }
    void ext.prefs.stageChanged(stage);
    applyIdle();
  };
  const offVault = services.vault.subscribe(() => {
    const next = services.vault.get().stage;
    if (next === stage) return;
    stage = next;
    stageChanged();
  });
  const offPrefs = ext.prefs.subscribe(applyIdle);
  stageChanged();
  ext.updates.start();
  return () => {
    offVault();
    offPrefs();
    ext.idleLock.dispose();
    ext.updates.stop();
  };
}

/** Called once at the page's root. */
export function useExtensions(services: AppServices): Extensions {
  const ext = useMemo(
    () =>
      createExtensions(services, {
        target: window,
        updates: { onEvent: onShellEvent, available: inWindowShell() },
      }),
    [services],
  );
  useEffect(() => connect(services, ext), [services, ext]);
  const { error } = useStore(ext.masking);
  return { ...ext, maskingError: error };
}
