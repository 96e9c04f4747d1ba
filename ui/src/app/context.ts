import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import type { AssistantController } from '../assistant/controller';
import type { Invoke } from '../bridge';
import type { ChatController } from '../chat/controller';
import type { Drafts } from '../composer/drafts';
import type { SendFlow } from '../composer/sendFlow';
import type { DocumentController } from '../documents/controller';
import type { IdleLock } from '../idle/idleLock';
import type { MaskingSettingsController } from '../settings/maskingSettings';
import type { VaultPrefsController } from '../settings/vaultPrefs';
import type { UpdateController } from '../updates/controller';
import type { VaultController } from '../vault/controller';

/**
 * What every part of the page can reach: the command caller and the controllers that live
 * for the page's whole life. Only controllers appear here, never views, so that a view may
 * import this without leading back to itself.
 */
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

export const AppContext = createContext<AppServices | null>(null);

export function useApp(): AppServices {
  const value = useContext(AppContext);
  if (!value) throw new Error('useApp outside the application root');
  return value;
}
