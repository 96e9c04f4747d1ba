import { useStore } from '../state/store';
import { PreviewDialog } from './PreviewDialog';
import { useSendFlow } from './sendFlow';

/**
 * The preview dialog over the workspace while a preview is open. Its "Bu sohbette bir daha
 * sorma" box starts unticked for each preview and counts only when the send is confirmed.
 */
export function WorkspaceOverlays() {
  const sendFlow = useSendFlow();
  const { preview } = useStore(sendFlow);
  if (!preview) return null;
  return (
    <PreviewDialog
      preview={preview}
      dontAsk={preview.dontAsk}
      onDontAsk={(ticked) => sendFlow.setDontAsk(ticked)}
      onConfirm={() => void sendFlow.confirm()}
      onCancel={() => sendFlow.cancel()}
    />
  );
}
