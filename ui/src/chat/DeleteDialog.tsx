import { Button, Dialog, IconBin } from '../controls';

export function DeleteDialog({ title, onCancel, onConfirm }: { title: string; onCancel: () => void; onConfirm: () => void }) {
  return (
    <Dialog width={440} heading="Sohbet silinsin mi?" onClose={onCancel}>
      <p class="delete-dialog__text">
        “{title}” sohbeti, mesajları ve eşleme tablosu kasadan kalıcı olarak silinir. Bu işlem geri alınamaz.
      </p>
      <div class="dialog-actions">
        <Button onClick={onCancel}>Vazgeç</Button>
        <Button variant="danger" icon={<IconBin />} onClick={onConfirm}>
          Kalıcı olarak sil
        </Button>
      </div>
    </Dialog>
  );
}
