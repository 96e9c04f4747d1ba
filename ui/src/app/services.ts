// The page's composition root: every controller that lives for the page's whole life is made
// here once, and `connectServices` wires each feature's flow to the vault.
import { ASSISTANT, AssistantController } from '../assistant/controller';
import { loadConnectionWithVault } from '../assistant/followVault';
import type { Invoke } from '../bridge';
import { CHAT, ChatController } from '../chat/controller';
import { DRAFTS, Drafts } from '../composer/drafts';
import { SEND_FLOW, SendFlow } from '../composer/sendFlow';
import { DOCUMENTS, DocumentController } from '../documents/controller';
import { IdleLock, type Timers } from '../idle/idleLock';
import { lockWhenIdle } from '../idle/lockWhenIdle';
import { loadSettingsWithVault } from '../settings/followVault';
import { MASKING, MaskingSettingsController } from '../settings/maskingSettings';
import { PREFS, VaultPrefsController } from '../settings/vaultPrefs';
import { UPDATES, UpdateController, type UpdateServices } from '../updates/controller';
import { VAULT, VaultController } from '../vault/controller';
import { watchForCoreLock } from '../vault/lockWatch';
import { INVOKE, provide, services as serviceMap, type ServiceMap } from '../state/services';

/** The command caller and the controllers that live for the page's whole life. */
export interface AppServices {
  invoke: Invoke;
  vault: VaultController;
  chat: ChatController;
  masking: MaskingSettingsController;
  prefs: VaultPrefsController;
  drafts: Drafts;
  sendFlow: SendFlow;
  documents: DocumentController;
  assistant: AssistantController;
  updates: UpdateController;
  idleLock: IdleLock;
}

export interface ServiceEnvironment {
  /** Where activity is listened for (the window). */
  target: EventTarget;
  timers?: Timers;
  updates: Omit<UpdateServices, 'invoke'>;
}

export function createServices(core: Invoke, env: ServiceEnvironment): AppServices {
  // Every controller's calls go through the watch, so whichever call first meets a vault
  // the core locked by itself brings up the unlock screen.
  let locked: VaultController | null = null;
  const invoke = watchForCoreLock(core, () => void locked?.lockedByCore());
  const vault = new VaultController(invoke);
  locked = vault;
  const chat = new ChatController(invoke);
  const masking = new MaskingSettingsController(invoke);
  const drafts = new Drafts();
  const assistant = new AssistantController(invoke, chat);
  const sendFlow = new SendFlow(invoke, chat, masking, drafts, (id, sent, masked, messageId) => assistant.afterSend(id, sent, masked, messageId));
  return {
    invoke,
    vault,
    chat,
    masking,
    prefs: new VaultPrefsController(invoke),
    drafts,
    sendFlow,
    documents: new DocumentController(invoke, chat, sendFlow),
    assistant,
    updates: new UpdateController({ invoke, ...env.updates }),
    idleLock: new IdleLock(env.target, () => void vault.lock(), env.timers),
  };
}

/** Makes the flows follow the vault and starts the update checks; answers what undoes it. */
export function connectServices(services: AppServices): () => void {
  const stops = [
    loadSettingsWithVault(services.vault, services.masking, services.prefs),
    lockWhenIdle(services.idleLock, services.vault, services.prefs),
    loadConnectionWithVault(services.vault, services.assistant),
  ];
  services.updates.start();
  return () => {
    for (const stop of stops) stop();
    services.updates.stop();
  };
}

/** The services as views reach them, each under the key its feature names it by. */
export function serviceMapOf(services: AppServices): ServiceMap {
  return serviceMap(
    provide(INVOKE, services.invoke),
    provide(VAULT, services.vault),
    provide(CHAT, services.chat),
    provide(MASKING, services.masking),
    provide(PREFS, services.prefs),
    provide(DRAFTS, services.drafts),
    provide(SEND_FLOW, services.sendFlow),
    provide(DOCUMENTS, services.documents),
    provide(ASSISTANT, services.assistant),
    provide(UPDATES, services.updates),
  );
}
