import { useEffect, useRef, useState } from 'preact/hooks';
import { inWindowShell } from '../bridge';
import { useStore } from '../state/store';
import { Button, IconCross, IconDownload } from '../controls';
import { ocrQuestionText, useDocuments, type ExportFormat, type StoredDocument } from './controller';
import './documents.css';
import { useChat } from '../chat/controller';

/** The file types the picker offers (the core recognises the file by its bytes). */
const ACCEPT = '.pdf,.docx,.udf,.txt,.png,.jpg,.jpeg,.tif,.tiff';

/**
 * The composer's attach button: the native open panel in the window, the browser's file
 * picker elsewhere.
 */
export function AttachButton() {
  const documents = useDocuments();
  const { job } = useStore(documents);
  const input = useRef<HTMLInputElement>(null);
  return (
    <>
      <Button
        size="small"
        class="doc-attach"
        disabled={job !== null}
        title="PDF, Word (DOCX), UYAP (UDF), metin ya da taranmış görüntü ekleyin"
        onClick={() => {
          if (inWindowShell()) void documents.attachWithPanel();
          else input.current?.click();
        }}
      >
        Belge ekle
      </Button>
      <input
        ref={input}
        type="file"
        accept={ACCEPT}
        class="doc-attach__input"
        aria-label="Eklenecek belge"
        onChange={(e) => {
          const file = e.currentTarget.files?.[0];
          e.currentTarget.value = '';
          if (file) void documents.attachFile(file);
        }}
      />
    </>
  );
}

function pagesLabel(pages: number, donePages: number, state: string): string {
  if (state === 'receiving') return 'Dosya alınıyor…';
  if (pages === 0) return 'Okunuyor…';
  return `Sayfa ${Math.min(donePages + 1, pages)} / ${pages}`;
}

function FileRow({ file }: { file: StoredDocument }) {
  const documents = useDocuments();
  const [format, setFormat] = useState<ExportFormat>('docx');
  const [saved, setSaved] = useState<string | null>(null);
  const save = async () => {
    setSaved(null);
    const path = await documents.exportMasked(file.id, format);
    if (path !== null) setSaved(path);
  };
  return (
    <li class="doc-file">
      <span class="doc-file__name" title={file.name}>
        {file.name}
      </span>
      <span class="doc-file__meta">
        {file.status === 'ocr' ? 'OCR · ' : ''}
        {(file.extractedChars ?? 0).toLocaleString('tr-TR')} karakter
      </span>
      <select
        class="doc-file__format"
        aria-label={`${file.name} kayıt biçimi`}
        value={format}
        onChange={(e) => setFormat(e.currentTarget.value as ExportFormat)}
      >
        <option value="docx">DOCX</option>
        <option value="txt">TXT</option>
      </select>
      <Button size="small" icon={<IconDownload size={12} aria-hidden="true" />} onClick={() => void save()}>
        Maskeli belgeyi kaydet
      </Button>
      {saved !== null && (
        <span class="doc-file__saved" role="status" title={saved}>
          Kaydedildi: {saved}
        </span>
      )}
    </li>
  );
}

/**
 * Above the composer: the file being read (a bar per page, with "İptal"), the open
 * conversation's files with their masked export, and the drop target over the window.
 */
export function DocumentTray() {
  const chat = useChat();
  const documents = useDocuments();
  const { job, files, filesOf } = useStore(documents);
  const { activeId } = useStore(chat);
  const [dragging, setDragging] = useState(false);

  // The list follows the open conversation (and is read again after a file is sent).
  useEffect(() => {
    void documents.loadFiles(activeId);
  }, [documents, activeId]);

  useEffect(() => {
    const hasFiles = (e: DragEvent) => Array.from(e.dataTransfer?.types ?? []).includes('Files');
    const over = (e: DragEvent) => {
      if (!hasFiles(e)) return;
      e.preventDefault();
      if (e.dataTransfer) e.dataTransfer.dropEffect = 'copy';
      setDragging(true);
    };
    const leave = (e: DragEvent) => {
      if (e.relatedTarget === null) setDragging(false);
    };
    const drop = (e: DragEvent) => {
      if (!hasFiles(e)) return;
      // The window would otherwise open the file in place of the page.
      e.preventDefault();
      setDragging(false);
      const file = e.dataTransfer?.files?.[0];
      if (file) void documents.attachFile(file);
    };
    window.addEventListener('dragover', over);
    window.addEventListener('dragleave', leave);
    window.addEventListener('drop', drop);
    return () => {
      window.removeEventListener('dragover', over);
      window.removeEventListener('dragleave', leave);
      window.removeEventListener('drop', drop);
    };
  }, [documents]);

  const shown = filesOf === activeId ? files : [];
  const percent = job && job.pages > 0 ? Math.round((job.donePages / job.pages) * 100) : 0;
  return (
    <>
      {dragging && (
        <div class="doc-drop" aria-hidden="true">
          <div class="doc-drop__card">Belgeyi bırakın — metni cihazınızda okunur ve maskelenir</div>
        </div>
      )}
      {job && (
        <div class="doc-progress" role="status" aria-label="Belge okunuyor">
          <span class="doc-progress__name">{job.name}</span>
          {job.state === 'asking' && job.question ? (
            <>
              <span class="doc-progress__label">{ocrQuestionText(job.question)}</span>
              <Button size="small" onClick={() => void documents.agreeToOcr()}>
                Oku
              </Button>
            </>
          ) : (
            <>
              <span class="doc-progress__label">{pagesLabel(job.pages, job.donePages, job.state)}</span>
              <progress
                class="doc-progress__bar"
                max={job.pages > 0 ? job.pages : undefined}
                value={job.pages > 0 ? job.donePages : undefined}
                aria-label={`${percent} %`}
              />
            </>
          )}
          <Button size="small" icon={<IconCross size={12} aria-hidden="true" />} onClick={() => void documents.cancel()}>
            İptal
          </Button>
        </div>
      )}
      {shown.length > 0 && (
        <ul class="doc-files" aria-label="Sohbetin belgeleri">
          {shown.map((file) => (
            <FileRow key={file.id} file={file} />
          ))}
        </ul>
      )}
    </>
  );
}
