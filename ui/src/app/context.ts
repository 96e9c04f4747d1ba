import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import type { Invoke } from '../bridge';
import type { ChatController } from '../chat/controller';
import type { VaultController } from '../vault/controller';
import type { Extensions } from './mounts';

/** What every part of the page can reach: the caller, the root controllers, the extensions. */
export interface AppServices {
  invoke: Invoke;
  vault: VaultController;
  chat: ChatController;
}

export interface AppContextValue extends AppServices {
  extensions: Extensions;
}

export const AppContext = createContext<AppContextValue | null>(null);

export function useApp(): AppContextValue {
  const value = useContext(AppContext);
  if (!value) throw new Error('useApp outside the application root');
  return value;
}
