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
// page2 hook-up: the parts live in ../settings, ../composer, ../updates and ../idle; the
// controllers that outlive the workspace are created in ../settings/extensions.
export { useExtensions, type Extensions } from '../settings/extensions';
export { WorkspaceUpdateBanner as UpdateBanner } from '../updates/UpdateBanner';
export { Composer } from '../composer/Composer';
export { SettingsPanel } from '../settings/SettingsPanel';
export { SentTextDialog } from '../composer/SentTextDialog';
export { WorkspaceOverlays } from '../composer/WorkspaceOverlays';
