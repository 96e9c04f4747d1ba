// Mount points for the parts of the page that plug into the frame and the workspace:
// the settings panel (../settings), the composer and send flow with its dialogs
// (../composer), and the idle lock and update flows (../idle, ../updates).
//
// Each export below is where one of those parts is wired in. Until a part exists its mount
// renders nothing. The frame calls:
//   - useExtensions once at the page's root, for the controllers that live for the page's
//     whole life (masking settings, vault preferences and idle timer, updates, preview state);
//     what it answers reaches every mount through useApp().extensions;
//   - UpdateBanner under the workspace title bar;
//   - Composer at the bottom of the conversation pane;
//   - SettingsPanel over the workspace while it is open (from the rail or the account menu);
//   - SentTextDialog while a message's "Ne gönderildi?" dialog is open;
//   - WorkspaceOverlays over the workspace (for instance the preview dialog).
import type { AppServices } from './context';
import type { Message } from '../chat/model';

export interface Extensions {
  /** The masking settings controller's error, shown in the workspace's error strip after
   *  the chat controller's own. */
  maskingError?: string | null;
}

// eslint-disable-next-line @typescript-eslint/no-unused-vars
export function useExtensions(_services: AppServices): Extensions {
  return {};
}

export function UpdateBanner() {
  return null;
}

export function Composer() {
  return null;
}

export interface SettingsPanelProps {
  /** Closes the panel. */
  onClose: () => void;
}

// eslint-disable-next-line @typescript-eslint/no-unused-vars
export function SettingsPanel(_props: SettingsPanelProps) {
  return null;
}

export interface SentTextDialogProps {
  message: Message;
  onClose: () => void;
}

// eslint-disable-next-line @typescript-eslint/no-unused-vars
export function SentTextDialog(_props: SentTextDialogProps) {
  return null;
}

export function WorkspaceOverlays() {
  return null;
}
