import { useState } from 'preact/hooks';
import { useApp } from '../app/context';
import { useStore } from '../app/store';
import { PreviewDialog } from './PreviewDialog';

/**
 * The preview dialog over the workspace while a preview is open. Its "Bu sohbette bir daha
 * sorma" box starts unticked each time the workspace appears and keeps its state while it
 * stays shown.
 */
export function WorkspaceOverlays() {
  const { masking, sendFlow } = useApp();
  const { preview } = useStore(sendFlow);
  const [dontAsk, setDontAsk] = useState(false);
  if (!preview) return null;
  return (
    <PreviewDialog
      preview={preview}
      dontAsk={dontAsk}
      onDontAsk={(ticked) => {
        setDontAsk(ticked);
        void masking.setAskBeforeSend(!ticked);
      }}
      onConfirm={() => void sendFlow.confirm()}
      onCancel={() => sendFlow.cancel()}
    />
  );
}
