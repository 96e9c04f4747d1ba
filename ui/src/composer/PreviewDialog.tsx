import { useEffect, useRef, useState } from 'preact/hooks';
import { Button, Dialog } from '../controls';
import { PreviewDestination } from '../assistant/PasteReply';
import { readingNote } from './readingNote';
import type { DocumentRef, Preview } from './sendFlow';
import { FixablePlainText, FixBar, type Fix } from './PreviewFixes';
import { Columns, MappingSection, MaskedText, PREVIEW_WIDTH } from './SentTextParts';

export interface PreviewDialogProps {
  preview: Preview;
  /** The "Bu sohbette bir daha sorma" box. */
  dontAsk: boolean;
  onDontAsk: (ticked: boolean) => void;
  onConfirm: () => void;
  onCancel: () => void;
}

/** The file the text came from and how it was read; a warning where OCR was unsure. */
function DocumentReading({ document }: { document: DocumentRef }) {
  const note = readingNote(document.name, document.readings ?? []);
  return (
    <div class="preview-document">
      <p class="preview-document__summary">{note.summary}</p>
      {note.warning && (
        <p class="preview-document__warning" role="alert">
          {note.warning}
        </p>
      )}
    </div>
  );
}

/** What would leave the device, next to the text as written, before it is sent. */
export function PreviewDialog({ preview, dontAsk, onDontAsk, onConfirm, onCancel }: PreviewDialogProps) {
  const [fix, setFix] = useState<Fix | null>(null);
  const confirmRef = useRef(onConfirm);
  confirmRef.current = onConfirm;
  // Enter confirms wherever the focus is, except on a button, which answers Enter itself.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Enter' || event.isComposing || event.defaultPrevented) return;
      if (event.target instanceof HTMLButtonElement) return;
      event.preventDefault();
      confirmRef.current();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
  return (
    <Dialog width={PREVIEW_WIDTH} heading="Yapay zekâya gönderilecek metin" onClose={onCancel} class="sent-dialog">
      <p class="sent-dialog__intro">
        Aşağıdaki sağ sütun, sunucuya ulaşacak metnin birebir hâlidir. Gerçek değerler ve eşleme tablosu cihazınızdan çıkmaz.
      </p>
      <PreviewDestination pending={preview.masked} />
      {preview.document && <DocumentReading document={preview.document} />}
      <Columns
        left={<FixablePlainText text={preview.plain} masked={preview.masked} entries={preview.entries} onPick={setFix} />}
        rightLabel="Sunucuya gidecek"
        right={<MaskedText text={preview.masked} />}
      />
      {fix ? (
        <FixBar key={`${fix.type}:${fix.value}`} fix={fix} onDone={() => setFix(null)} />
      ) : (
        <p class="preview-fix__hint">Eksik bir değeri soldaki metinde seçerek maskeleyin; yanlış bulunan bir değere tıklayarak bir daha maskelenmemesini sağlayın.</p>
      )}
      <MappingSection entries={preview.entries} />
      <div class="sent-dialog__footer">
        <label class="sent-dialog__check">
          <input type="checkbox" checked={dontAsk} onChange={(e) => onDontAsk(e.currentTarget.checked)} />
          Bu sohbette bir daha sorma
        </label>
        <Button variant="secondary" onClick={onCancel}>
          Vazgeç
        </Button>
        <Button variant="primary" onClick={onConfirm} data-autofocus>
          Onayla ve gönder
        </Button>
      </div>
    </Dialog>
  );
}
