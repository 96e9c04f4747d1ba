import type { ComponentChildren } from 'preact';
import { useMemo, useState } from 'preact/hooks';
import { AppMark, IconShieldCheck, IconWarning, WordMark } from '../controls';
import { userMessageView, type MaskEntry, type Message, type Segment } from './model';

/** Text and entity segments; each entity shows its real value and the token it leaves as. */
export function Segments({ segments }: { segments: Segment[] }) {
  return (
    <>
      {segments.map((segment, i) =>
        segment.type === 'entity' ? (
          <span key={i} class="entity" title={`Sunucuya ${segment.token} olarak gider`}>
            {segment.value}
          </span>
        ) : (
          segment.value
        ),
      )}
    </>
  );
}

export function MessageView({ message, entries, onShowSent }: { message: Message; entries: MaskEntry[]; onShowSent: () => void }) {
  if (message.role !== 'user') {
    return (
      <div class="msg msg--assistant">
        <div class="msg__brand">
          <AppMark size={22} radius={6} />
          <WordMark />
        </div>
        <div class="msg__assistant-text">
          <Collapsible text={message.content}>{message.content}</Collapsible>
        </div>
      </div>
    );
  }
  return <UserMessage message={message} entries={entries} onShowSent={onShowSent} />;
}

function UserMessage({ message, entries, onShowSent }: { message: Message; entries: MaskEntry[]; onShowSent: () => void }) {
  const view = useMemo(() => userMessageView(message, entries), [message, entries]);
  const footer =
    view.maskedCount > 0
      ? `${view.maskedCount} kişisel veri maskelenerek gönderildi`
      : typeof view.sent === 'string'
        ? 'Maskelemeden gönderildi'
        : null;
  return (
    <div class="msg msg--user">
      <div class="msg__bubble">
        <Collapsible text={message.content}>
          <Segments segments={view.segments} />
        </Collapsible>
      </div>
      {footer && (
        <div class={`msg__footer${view.maskedCount > 0 ? '' : ' msg__footer--unmasked'}`}>
          {/* A message that left as written carries a warning, never the shield. */}
          {view.maskedCount > 0 ? <IconShieldCheck /> : <IconWarning aria-hidden="true" />}
          <span>{footer}</span>
          <button type="button" class="msg__sent-link" onClick={onShowSent}>
            Ne gönderildi?
          </button>
        </div>
      )}
    </div>
  );
}

/** A message longer than this many characters or lines starts folded. */
export const LONG_MESSAGE_CHARS = 1500;
export const LONG_MESSAGE_LINES = 20;

function isLong(text: string): boolean {
  if (text.length > LONG_MESSAGE_CHARS) return true;
  let lines = 1;
  for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1)) if (++lines > LONG_MESSAGE_LINES) return true;
  return false;
}

/** A very long text shows its beginning with "Devamını göster"; the whole stays in the page. */
function Collapsible({ text, children }: { text: string; children: ComponentChildren }) {
  const long = useMemo(() => isLong(text), [text]);
  const [open, setOpen] = useState(false);
  if (!long) return <>{children}</>;
  return (
    <>
      <div class={open ? 'msg__text' : 'msg__text msg__text--folded'}>{children}</div>
      <button type="button" class="msg__more" aria-expanded={open} onClick={() => setOpen(!open)}>
        {open ? 'Daha az göster' : 'Devamını göster'}
      </button>
    </>
  );
}
