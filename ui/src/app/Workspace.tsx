import { useState } from 'preact/hooks';
import { useStore } from '../state/store';
import { SentTextDialog } from '../composer/SentTextDialog';
import { WorkspaceOverlays } from '../composer/WorkspaceOverlays';
import { SettingsPanel } from '../settings/SettingsPanel';
import { WorkspaceUpdateBanner as UpdateBanner } from '../updates/UpdateBanner';
import { AccountMenu } from '../chat/AccountMenu';
import { ConversationList } from '../chat/ConversationList';
import { ConversationPane } from './ConversationPane';
import { Rail } from '../chat/Rail';
import { useChat } from '../chat/controller';
import { useMasking } from '../settings/maskingSettings';
import { useVault } from '../vault/controller';

/**
 * The workspace of an open vault. Its own state (open menus, dialogs, the settings panel)
 * starts afresh each time it appears; the chat controller's state is kept at the root.
 */
export function Workspace() {
  const vault = useVault();
  const chat = useChat();
  const masking = useMasking();
  const vaultState = useStore(vault);
  const chatState = useStore(chat);
  const maskingError = useStore(masking).error;
  const [accountMenuOpen, setAccountMenuOpen] = useState(false);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [sentMessageId, setSentMessageId] = useState<string | null>(null);

  const unlocked = vaultState.status?.unlocked === true;
  const stripError = chatState.error ?? maskingError ?? null;
  const sentMessage = sentMessageId ? chatState.messages.find((m) => m.id === sentMessageId) : undefined;

  const openSettings = () => {
    setAccountMenuOpen(false);
    setSettingsOpen(true);
  };

  return (
    <div class="workspace">
      <header class="workspace-titlebar drag-region">
        <div class="workspace-titlebar__spacer" />
        <span class={`vault-pill no-drag${unlocked ? ' vault-pill--open' : ''}`}>
          <span class="vault-pill__dot" aria-hidden="true" />
          {unlocked ? 'KASA AÇIK' : 'KASA KİLİTLİ'}
        </span>
      </header>
      <UpdateBanner />
      {stripError && (
        <div class="error-strip" role="alert">
          {stripError}
        </div>
      )}
      <div class="workspace-main">
        <Rail onSettings={openSettings} onAccount={() => setAccountMenuOpen((open) => !open)} />
        <ConversationList />
        <ConversationPane onShowSent={setSentMessageId} />
      </div>
      {accountMenuOpen && (
        <AccountMenu
          onClose={() => setAccountMenuOpen(false)}
          onSettings={openSettings}
          onLock={() => {
            setAccountMenuOpen(false);
            void vault.lock();
          }}
        />
      )}
      {sentMessage && <SentTextDialog message={sentMessage} onClose={() => setSentMessageId(null)} />}
      <WorkspaceOverlays />
      {settingsOpen && <SettingsPanel onClose={() => setSettingsOpen(false)} />}
    </div>
  );
}
