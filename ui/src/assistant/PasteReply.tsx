// "Yapay zekâ yanıtını ekle": the answer the user carried back from an AI tool, pasted in.
import { useEffect, useState } from 'preact/hooks';
import { ClipboardPaste } from 'lucide-preact';
import { useStore } from '../state/store';
import { Button, Dialog, IconButton, IconCross } from '../controls';
import { NOTICE_COPIED_MASKED } from './controller';
import { useAssistant } from './controller';
import { useChat } from '../chat/controller';

export function PasteReplyButton() {
  const chat = useChat();
  const { activeId } = useStore(chat);
  const [open, setOpen] = useState(false);
  if (activeId === null) return null;
  return (
    <>
      <Button class="paste-reply-btn" onClick={() => setOpen(true)}>
        <ClipboardPaste size={14} aria-hidden="true" />
        Yapay zekâ yanıtını ekle
      </Button>
      {open && <PasteReplyDialog conversationId={activeId} onClose={() => setOpen(false)} />}
    </>
  );
}

function PasteReplyDialog({ conversationId, onClose }: { conversationId: string; onClose: () => void }) {
  const assistant = useAssistant();
  const [text, setText] = useState('');
  const [busy, setBusy] = useState(false);
  const add = async () => {
    if (text.trim() === '' || busy) return;
    setBusy(true);
    const added = await assistant.addReply(conversationId, text);
    setBusy(false);
    if (added) onClose();
  };
  return (
    <Dialog width={600} heading="Yapay zekâ yanıtını ekle" onClose={onClose} class="paste-dialog">
      <p class="paste-dialog__intro">
        Yapay zekâ aracının yanıtını olduğu gibi yapıştırın. [KİŞİ_1] gibi belirteçler bu sohbetin eşleme tablosuyla gerçek
        değerlere çevrilir; yanıt cihazınızdaki kasaya kaydedilir. Ctrl+Enter ile ekleyebilirsiniz.
      </p>
      <textarea
        class="paste-dialog__text"
        aria-label="Yapay zekâ yanıtı"
        rows={10}
        value={text}
        autoFocus
        onInput={(e) => setText(e.currentTarget.value)}
        onKeyDown={(e) => {
          // Enter makes a new line in the answer; Ctrl+Enter adds it, as in the composer.
          if (e.key !== 'Enter' || !(e.ctrlKey || e.metaKey) || e.isComposing) return;
          e.preventDefault();
          void add();
        }}
      />
      <div class="sent-dialog__footer">
        <span class="sent-dialog__spacer" />
        <Button variant="secondary" onClick={onClose}>
          Vazgeç
        </Button>
        <Button variant="primary" disabled={text.trim() === '' || busy} onClick={() => void add()}>
          Yanıtı ekle
        </Button>
      </div>
    </Dialog>
  );
}

/** "Maskeli metni kopyala" in the sent-text dialog. */
export function CopyMaskedButton({ sent }: { sent: string }) {
  const assistant = useAssistant();
  return (
    <Button variant="secondary" onClick={() => void assistant.copy(sent, NOTICE_COPIED_MASKED)}>
      Maskeli metni kopyala
    </Button>
  );
}

/** The notice near the composer (after a copy); it closes with its button or the next one. */
export function AssistantNotice() {
  const assistant = useAssistant();
  const { notice } = useStore(assistant);
  if (!notice) return null;
  return (
    <div class="assistant-notice" role="status">
      <span>{notice}</span>
      <IconButton
        inherit
        class="assistant-notice__close"
        label="Bildirimi kapat"
        icon={<IconCross />}
        onClick={() => assistant.showNotice(null)}
      />
    </div>
  );
}

/** The preview's line on where the text goes. */
/** "en eski N mesaj gönderilmeyecek": the history left out so the request fits the model's context. */
export function leftOutNote(leftOut: number): string {
  return `Sohbet, modelin bağlam sınırını aşıyor: en eski ${leftOut} mesaj gönderilmeyecek.`;
}

export function PreviewDestination({ pending }: { pending?: string }) {
  const chat = useChat();
  const assistant = useAssistant();
  const { connection } = useStore(assistant);
  const { activeId, messages } = useStore(chat);
  const [leftOut, setLeftOut] = useState(0);
  const connected = connection?.enabled === true;
  useEffect(() => {
    setLeftOut(0);
    if (!connected || activeId === null) return;
    let current = true;
    void assistant.contextPlan(activeId, pending).then((plan) => {
      if (current && plan) setLeftOut(plan.leftOut);
    });
    return () => {
      current = false;
    };
  }, [connected, activeId, pending, messages.length]);
  if (connected) {
    const earlier = activeId === null ? 0 : messages.length;
    return (
      <>
        <p class="preview-destination" data-connected="true">
          Onayladığınızda bu metin doğrudan <strong>{connection?.destination}</strong> adresine gönderilir.
          {earlier > 0
            ? ` Bu sohbetteki önceki ${earlier} mesaj da maskeli hâliyle birlikte gider.`
            : ' Sohbette başka mesaj yok; yalnızca bu metin gider.'}
        </p>
        {leftOut > 0 && (
          <p class="preview-left-out" role="note">
            {leftOutNote(leftOut)}
          </p>
        )}
      </>
    );
  }
  return (
    <p class="preview-destination">
      Doğrudan yapay zekâ bağlantısı kapalı: onayladığınızda metin hiçbir yere gönderilmez, maskeli hâli panoya kopyalanır.
    </p>
  );
}
