// The round trip's parts of the message list: the copy actions under a user message, the
// assistant message with its restored values, and the answer that is arriving.
import { useMemo, useState } from 'preact/hooks';
import { Copy, Square } from 'lucide-preact';
import { useStore } from '../state/store';
import { AppMark, Button, WordMark } from '../controls';
import { Collapsible } from '../controls';
import type { MaskEntry, Message } from '../chat/model';
import { NOTICE_COPIED_MASKED, NOTICE_COPIED_REAL, NOTICE_COPIED_RESTORED } from './controller';
import { completePart, replySegments, type ReplySegment } from './reply';
import './assistant.css';
import { useAssistant } from './controller';
import { useChat } from '../chat/controller';

/** "Maskeli metni kopyala" and "Gerçek metni kopyala" under a user message. */
export function UserMessageActions({ message }: { message: Message }) {
  const assistant = useAssistant();
  const sent = message.sentContent;
  return (
    <span class="msg-actions">
      {typeof sent === 'string' && (
        <Button variant="text" size="small" icon={<Copy />} onClick={() => void assistant.copy(sent, NOTICE_COPIED_MASKED)}>
          Maskeli metni kopyala
        </Button>
      )}
      <Button variant="text" size="small" class="msg-actions__real" onClick={() => void assistant.copy(message.content, NOTICE_COPIED_REAL)}>
        Gerçek metni kopyala
      </Button>
    </span>
  );
}

export function ReplySegments({ segments }: { segments: ReplySegment[] }) {
  return (
    <>
      {segments.map((segment, i) =>
        segment.type === 'entity' ? (
          <span key={i} class="entity entity--restored" data-token={segment.token} title={`Yapay zekâdan ${segment.token} olarak geldi`}>
            {segment.value}
          </span>
        ) : segment.type === 'unknown' ? (
          <span key={i} class="token-unknown" title="Bu belirteç sohbetin eşleme tablosunda yok; yazıldığı gibi bırakıldı">
            {segment.token}
          </span>
        ) : (
          segment.value
        ),
      )}
    </>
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
  const [showReceived, setShowReceived] = useState(false);
  const received = message.sentContent;
  const segments = useMemo(() => (received === null ? null : replySegments(received, entries)), [received, entries]);
  const unknown = segments?.filter((s) => s.type === 'unknown').length ?? 0;
  return (
    <div class="msg msg--assistant">
      <Brand />
      <div class="msg__assistant-text">
        <Collapsible text={message.content}>{segments ? <ReplySegments segments={segments} /> : message.content}</Collapsible>
      </div>
      {received !== null && (
        <>
          {showReceived && (
            <pre class="reply-received" aria-label="Gelen metin">
              {received}
            </pre>
          )}
          <div class="msg__footer msg__footer--assistant">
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

/** The answer arriving from the connected service, with its stop button. */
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
        {shown === '' ? <span class="live-wait">Yanıt bekleniyor…</span> : <ReplySegments segments={segments} />}
      </div>
      <div class="msg__footer msg__footer--assistant">
        <span class="live-where">{live.destination ? `${live.destination} yanıtlıyor` : 'Yanıt geliyor'}</span>
        <Button class="live-stop" disabled={live.stopping} onClick={() => void assistant.stop()}>
          <Square size={11} aria-hidden="true" />
          {live.stopping ? 'Durduruluyor…' : 'Durdur'}
        </Button>
      </div>
    </div>
  );
}
