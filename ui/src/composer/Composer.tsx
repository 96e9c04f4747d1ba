import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { useApp } from '../app/context';
import { useStore } from '../app/store';
import { AttachButton, DocumentTray } from '../documents/DocumentTray';
import './composer.css';

const MAX_HEIGHT = 160;

/** The composer at the foot of the conversation pane. */
export function Composer() {
  const { chat, masking, sendFlow } = useApp();
  const { sending } = useStore(chat);
  const enabled = useStore(masking).value.enabled;
  const [text, setText] = useState('');
  const area = useRef<HTMLTextAreaElement>(null);

  // One row at first; the field grows with its text up to 160 px and then scrolls.
  useLayoutEffect(() => {
    const el = area.current;
    if (!el) return;
    el.style.height = 'auto';
    el.style.height = `${Math.min(el.scrollHeight, MAX_HEIGHT)}px`;
  }, [text]);

  const canSend = text.trim() !== '' && !sending;
  const sendNow = () => {
    if (!canSend) return;
    const typed = text;
    setText('');
    void sendFlow.submit(typed);
  };

  return (
    <div class="composer">
      <DocumentTray />
      <div class="composer__box">
        <textarea
          ref={area}
          class="composer__input thin-scroll"
          rows={1}
          placeholder="Dilekçeye ek olarak bilirkişi raporuna atıf ekle…"
          aria-label="Mesaj"
          value={text}
          onInput={(e) => setText(e.currentTarget.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter' && !e.shiftKey && !e.isComposing) {
              e.preventDefault();
              sendNow();
            }
          }}
        />
        <div class="composer__tools">
          <button
            type="button"
            role="switch"
            aria-checked={enabled}
            class={`mask-chip ${enabled ? 'mask-chip--on' : 'mask-chip--off'}`}
            onClick={() => void masking.setEnabled(!enabled)}
          >
            <span class="mask-chip__track" aria-hidden="true">
              <span class="mask-chip__knob" />
            </span>
            {enabled ? 'Maskeleme açık' : 'Maskeleme kapalı'}
          </button>
          <AttachButton />
          <span class="composer__fill" />
          <button type="button" class="composer__send" disabled={!canSend} onClick={sendNow}>
            {sending ? 'Gönderiliyor…' : 'Gönder'}
          </button>
        </div>
      </div>
      <div class={`composer__status ${enabled ? 'composer__status--local' : 'composer__status--cloud'}`}>
        <span class="composer__dot" aria-hidden="true" />
        {enabled
          ? 'Bu sohbet cihazınızda saklanıyor. Yapay zekâya yalnızca maskelenmiş metin gönderilir.'
          : 'Maskeleme kapalı — gerçek adlar ve kimlik bilgileri sunucuya olduğu gibi gider.'}
      </div>
    </div>
  );
}
