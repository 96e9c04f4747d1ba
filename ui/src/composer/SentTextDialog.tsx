import { useMemo } from 'preact/hooks';
import { useApp } from '../app/context';
import { useStore } from '../app/store';
import { Button, Dialog } from '../controls';
import type { Message } from '../chat/model';
import { CopyMaskedButton } from '../assistant/PasteReply';
import { Columns, MappingSection, MaskedText, PlainText, PREVIEW_WIDTH } from './SentTextParts';

/** The exact text a stored message left the device as, with the values it hid. */
export function SentTextDialog({ message, onClose }: { message: Message; onClose: () => void }) {
  const { chat } = useApp();
  const { entries } = useStore(chat);
  const sent = message.sentContent ?? null;
  const shown = useMemo(() => (sent === null ? [] : entries.filter((entry) => sent.includes(entry.token))), [sent, entries]);
  return (
    <Dialog width={PREVIEW_WIDTH} heading="Yapay zekâya gönderilen metin" onClose={onClose} class="sent-dialog">
      <p class="sent-dialog__intro">
        Sağ sütun, bu mesajla cihazınızdan çıkan metnin kasada saklanan birebir hâlidir. Gerçek değerler ve eşleme tablosu cihazınızdan çıkmadı.
      </p>
      <Columns
        left={<PlainText text={message.content} entries={shown} />}
        rightLabel="Sunucuya giden"
        right={
          sent === null ? (
            <div class="sent-dialog__missing">
              Bu mesaj, gönderilen metnin kaydedilmediği eski bir sürümle gönderildi. Tahmin göstermek yerine boş bırakıldı.
            </div>
          ) : (
            <MaskedText text={sent} />
          )
        }
      />
      <MappingSection entries={shown} />
      <div class="sent-dialog__footer">
        <span class="sent-dialog__spacer" />
        {sent !== null && <CopyMaskedButton sent={sent} />}
        <Button variant="primary" onClick={onClose}>
          Kapat
        </Button>
      </div>
    </Dialog>
  );
}
