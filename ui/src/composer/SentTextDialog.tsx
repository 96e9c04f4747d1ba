import { useEffect, useMemo, useState } from 'preact/hooks';
import { useStore } from '../state/store';
import { errorText } from '../bridge';
import { Button, Dialog } from '../controls';
import type { Message } from '../chat/model';
import { CopyMaskedButton } from '../assistant/PasteReply';
import { Columns, MappingSection, MaskedText, PlainText, PREVIEW_WIDTH } from './SentTextParts';
import { useChat } from '../chat/controller';
import { useInvoke } from '../state/services';

/** The exact text a stored message left the device as, with the values it hid. */
export function SentTextDialog({ message, onClose }: { message: Message; onClose: () => void }) {
  const chat = useChat();
  const { entries } = useStore(chat);
  const sent = message.sentContent ?? null;
  const shown = useMemo(() => (sent === null ? [] : entries.filter((entry) => sent.includes(entry.token))), [sent, entries]);
  // Kept as written: a sent text stored with masking off (or, before the vault recorded
  // it, one without a token). A masked text that held nothing to mask is not one.
  const unmasked = sent !== null && (message.masked === false || ((message.masked ?? null) === null && shown.length === 0));
  return (
    <Dialog width={PREVIEW_WIDTH} heading="Yapay zekâya gönderilen metin" onClose={onClose} class="sent-dialog">
      <p class="sent-dialog__intro">
        {unmasked
          ? 'Sağ sütun, bu mesajla cihazınızdan çıkan metnin kasada saklanan birebir hâlidir.'
          : 'Sağ sütun, bu mesajla cihazınızdan çıkan metnin kasada saklanan birebir hâlidir. Gerçek değerler ve eşleme tablosu cihazınızdan çıkmadı.'}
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
      {unmasked ? <UnmaskedNotice text={message.content} delivered={message.delivery !== 'stored'} /> : <MappingSection entries={shown} />}
      <div class="sent-dialog__footer">
        <span class="sent-dialog__spacer" />
        {sent !== null && !unmasked && <CopyMaskedButton sent={sent} />}
        <Button variant="primary" onClick={onClose}>
          Kapat
        </Button>
      </div>
    </Dialog>
  );
}

/** A message kept as written: says so, and how many personal values it holds today. */
function UnmaskedNotice({ text, delivered }: { text: string; delivered: boolean }) {
  const invoke = useInvoke();
  const [found, setFound] = useState<{ count: number } | { error: string } | null>(null);
  useEffect(() => {
    let current = true;
    invoke('masking_count', { text }).then(
      (answer) => current && setFound({ count: answer.count }),
      (failure) => current && setFound({ error: errorText(failure) }),
    );
    return () => {
      current = false;
    };
  }, [invoke, text]);
  return (
    <section class="mapping mapping--unmasked" aria-label="Maskelenmeden saklandı">
      <p class="mapping__unmasked-title">
        {delivered
          ? 'Bu mesaj maskelenmeden gönderildi: yazdığınız metin sunucuya olduğu gibi gitti.'
          : 'Bu mesaj maskelenmeden saklandı: gönderilirse yazdığınız metin sunucuya olduğu gibi gider.'}
      </p>
      <p class="mapping__unmasked-count" data-testid="unmasked-count">
        {found === null
          ? 'Kişisel veriler aranıyor…'
          : 'error' in found
            ? found.error
            : found.count === 0
              ? 'Algılayıcı bu metinde kişisel veri bulmuyor.'
              : `Algılayıcı bu metinde ${found.count} kişisel veri buluyor.`}
      </p>
    </section>
  );
}
