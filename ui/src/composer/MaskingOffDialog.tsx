import { Button, Dialog } from '../controls';

/** Asks before masking is switched off from the composer: it holds for every conversation. */
export function MaskingOffDialog({ onCancel, onConfirm }: { onCancel: () => void; onConfirm: () => void }) {
  return (
    <Dialog width={440} heading="Maskeleme kapatılsın mı?" onClose={onCancel}>
      <p class="masking-off-dialog__text">
        Maskeleme kapalıyken gerçek adlar, T.C. kimlik numaraları ve diğer kişisel veriler, siz yeniden açana kadar bütün
        sohbetlerde sunucuya olduğu gibi gider.
      </p>
      <div class="dialog-actions">
        <Button onClick={onCancel}>Vazgeç</Button>
        <Button variant="danger" onClick={onConfirm}>
          Maskelemeyi kapat
        </Button>
      </div>
    </Dialog>
  );
}
