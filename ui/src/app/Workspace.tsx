import { useEffect, useState } from 'preact/hooks';
import { inWindowShell, onShellEvent } from '../bridge';
import { useInvoke } from '../state/services';
import { useStore } from '../state/store';
import { SentTextDialog } from '../composer/SentTextDialog';
import { WorkspaceOverlays } from '../composer/WorkspaceOverlays';
import { SettingsPanel, type Section } from '../settings/SettingsPanel';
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
  const invoke = useInvoke();
  const vaultState = useStore(vault);
  const chatState = useStore(chat);
  const maskingError = useStore(masking).error;
  const [accountMenuOpen, setAccountMenuOpen] = useState(false);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [settingsSection, setSettingsSection] = useState<Section>('privacy');
  const [sentMessageId, setSentMessageId] = useState<string | null>(null);

  const unlocked = vaultState.status?.unlocked === true;
  const stripError = chatState.error ?? maskingError ?? null;
  const sentMessage = sentMessageId ? chatState.messages.find((m) => m.id === sentMessageId) : undefined;

  const openSettings = (section: Section = 'privacy') => {
    setAccountMenuOpen(false);
    setSettingsSection(section);
    setSettingsOpen(true);
  };

  // The lock screen's way to the master password ends in Ayarlar › Kasa.
  const requested = vaultState.settingsRequest;
  useEffect(() => {
    if (requested === null) return;
    openSettings(requested);
    vault.settingsShown();
  }, [requested]);

  // In the desktop window the header bar carries the vault badge and the main menu, whose
  // Ayarlar opens the panel; the browser has neither, so the page's own strip shows the badge.
  const inWindow = inWindowShell();
  useEffect(() => {
    if (!inWindow) return undefined;
    const badge = (open: boolean) => void invoke('window:vault_badge', { open }).catch(() => undefined);
    badge(true);
    const stop = onShellEvent('menu:settings', () => openSettings());
    return () => {
      stop();
      badge(false);
    };
  }, [inWindow, invoke]);

  return (
    <div class="workspace">
      {!inWindow && (
        <header class="workspace-titlebar drag-region">
          <div class="workspace-titlebar__spacer" />
          <span class={`vault-pill no-drag${unlocked ? ' vault-pill--open' : ''}`}>
            <span class="vault-pill__dot" aria-hidden="true" />
            {unlocked ? 'KASA AÇIK' : 'KASA KİLİTLİ'}
          </span>
        </header>
      )}
      <UpdateBanner />
      {stripError && (
        <div class="error-strip" role="alert">
          {stripError}
        </div>
      )}
      <div class="workspace-main">
        <Rail onSettings={() => openSettings()} onAccount={() => setAccountMenuOpen((open) => !open)} />
        <ConversationList />
        <ConversationPane onShowSent={setSentMessageId} />
      </div>
      {accountMenuOpen && (
        <AccountMenu
          onClose={() => setAccountMenuOpen(false)}
          onSettings={() => openSettings()}
          onLock={() => {
            setAccountMenuOpen(false);
            void vault.lock();
          }}
        />
      )}
      {sentMessage && <SentTextDialog message={sentMessage} onClose={() => setSentMessageId(null)} />}
      <WorkspaceOverlays />
      {settingsOpen && <SettingsPanel initialSection={settingsSection} onClose={() => setSettingsOpen(false)} />}
    </div>
  );
}
