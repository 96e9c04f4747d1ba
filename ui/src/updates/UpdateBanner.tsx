import { useStore } from '../state/store';
import { Button, IconDownload } from '../controls';
import { bannerText, type UpdateController } from './controller';
import './updates.css';
import { useUpdates } from './controller';

/** The strip under the workspace title bar that offers a found update. */
export function UpdateBanner({ updates }: { updates: UpdateController }) {
  const state = useStore(updates);
  if (state.version === null) return null;
  const { text, button } = bannerText(state);
  return (
    <div class="update-banner" role="status">
      <IconDownload class="update-banner__icon" aria-hidden="true" />
      <span class="update-banner__text">{text}</span>
      <Button variant="primary" size="small" class="update-banner__button" disabled={state.installing} onClick={() => void updates.install()}>
        {button}
      </Button>
    </div>
  );
}

/** The banner as the workspace mounts it, with the page's update controller. */
export function WorkspaceUpdateBanner() {
  return <UpdateBanner updates={useUpdates()} />;
}
