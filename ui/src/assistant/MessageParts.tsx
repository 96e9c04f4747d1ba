// The round trip's parts of the message list: the copy actions under a user message, the
// assistant message with its restored values, and the answer that is arriving.
import { useMemo, useState } from 'preact/hooks';
import { Copy, RotateCcw, Square } from 'lucide-preact';
import { useStore } from '../state/store';
import { AppMark, Button, Collapsible, WordMark } from '../controls';
import type { MaskEntry, Message } from '../chat/model';
import { answerFooter, type Line } from './delivery';
import { NOTICE_COPIED_REAL, NOTICE_COPIED_RESTORED, useAssistant, type SendMode } from './controller';
import { completePart, replySegments } from './reply';
import { ReplyMarkdown } from './ReplyMarkdown';
import './assistant.css';
import { useChat } from '../chat/controller';

/** "Maskeli metni kopyala" (only for a text that was masked) and "Gerçek metni kopyala" under a user message. */
export function UserMessageActions({ message, canCopyMasked }: { message: Message; canCopyMasked: boolean }) {
  const assistant = useAssistant();
  const chat = useChat();
  const sent = message.sentContent;
  return (
    <span class="msg-actions">
      {canCopyMasked && typeof sent === 'string' && (
        <Button
          variant="text"
          size="small"
          icon={<Copy />}
          onClick={() => {
            const conversationId = chat.get().activeId;
            if (conversationId !== null) void assistant.copyMasked(conversationId, message.id, sent);
          }}
        >
          Maskeli metni kopyala
        </Button>
      )}
      <Button variant="text" size="small" class="msg-actions__real" onClick={() => void assistant.copy(message.content, NOTICE_COPIED_REAL)}>
        Gerçek metni kopyala
      </Button>
    </span>
  );
}

/** One line of a footer: what happened to the message. */
export function DeliveryLine({ line }: { line: Line }) {
  return <span class={`msg__delivery msg__delivery--${line.tone}`}>{line.text}</span>;
}

/** "Yeniden gönder" under a user message whose send failed: the conversation goes again. */
export function ResendButton() {
  const assistant = useAssistant();
  const chat = useChat();
  const { live } = useStore(assistant);
  return (
    <Button
      variant="text"
      size="small"
      icon={<RotateCcw />}
      disabled={live?.running === true}
      onClick={() => {
        const conversationId = chat.get().activeId;
        if (conversationId !== null) void assistant.ask(conversationId);
      }}
    >
      Yeniden gönder
    </Button>
  );
}

function Brand() {
  return (
    <div class="msg__brand">
      <AppMark size={22} radius={6} />
      <WordMark />
    </div>
  );
}

/** A stored answer: restored values marked; the text as received and the real copy on demand. */
export function AssistantMessage({ message, entries }: { message: Message; entries: MaskEntry[] }) {
  const assistant = useAssistant();
  const chat = useChat();
  const [showReceived, setShowReceived] = useState(false);
  const received = message.sentContent;
  const segments = useMemo(() => (received === null ? null : replySegments(received, entries)), [received, entries]);
  const unknown = segments?.filter((s) => s.type === 'unknown').length ?? 0;
  const footer = answerFooter(message);
  const { live } = useStore(assistant);
  const { activeId } = useStore(chat);
  const askAgain = (mode: SendMode) => {
    if (activeId !== null) void assistant.ask(activeId, mode);
  };
  return (
    <div class="msg msg--assistant">
      <Brand />
      <div class="msg__assistant-text">
        <Collapsible text={message.content}>{segments ? <ReplyMarkdown segments={segments} /> : message.content}</Collapsible>
      </div>
      {received !== null && (
        <>
          {showReceived && (
            <pre class="reply-received" aria-label="Gelen metin">
              {received}
            </pre>
          )}
          <div class="msg__footer msg__footer--assistant">
            {footer.state && <DeliveryLine line={footer.state} />}
            {footer.action && (
              <Button variant="text" size="small" icon={<RotateCcw />} disabled={live?.running === true} onClick={() => askAgain(footer.action!)}>
                {footer.action === 'continue' ? 'Devam ettir' : 'Yeniden iste'}
              </Button>
            )}
            {unknown > 0 && <span class="reply-unknown-note">{unknown} belirteç bu sohbette tanınmadı</span>}
            <Button variant="text" size="small" aria-pressed={showReceived} onClick={() => setShowReceived((v) => !v)}>
              Gelen metin
            </Button>
            <Button variant="text" size="small" icon={<Copy />} onClick={() => void assistant.copy(message.content, NOTICE_COPIED_RESTORED)}>
              Gerçek değerlerle kopyala
            </Button>
          </div>
        </>
      )}
    </div>
  );
}

/** "Durdur" beside the send button while an answer of the open conversation arrives. */
export function StopAnswerButton() {
  const chat = useChat();
  const assistant = useAssistant();
  const { activeId } = useStore(chat);
  const { live } = useStore(assistant);
  if (!live?.running || live.conversationId !== activeId) return null;
  return (
    <Button class="live-stop live-stop--composer" disabled={live.stopping} onClick={() => void assistant.stop()}>
      <Square size={11} aria-hidden="true" />
      {live.stopping ? 'Durduruluyor…' : 'Durdur'}
    </Button>
  );
}

/** The answer arriving from the connected service (its stop button sits beside "Gönder"). */
export function LiveAnswerBubble() {
  const chat = useChat();
  const assistant = useAssistant();
  const { activeId, entries } = useStore(chat);
  const { live } = useStore(assistant);
  const shown = live ? completePart(live.received) : '';
  const segments = useMemo(() => replySegments(shown, entries), [shown, entries]);
  if (!live || live.conversationId !== activeId) return null;
  return (
    <div class="msg msg--assistant msg--live" aria-live="polite">
      <Brand />
      <div class="msg__assistant-text">
        {shown === '' ? <span class="live-wait">Yanıt bekleniyor…</span> : <ReplyMarkdown segments={segments} />}
      </div>
      <div class="msg__footer msg__footer--assistant">
        <span class="live-where">{live.destination ? `${live.destination} yanıtlıyor` : 'Yanıt geliyor'}</span>
      </div>
    </div>
  );
}
