import { useMemo } from 'preact/hooks';
import { AssistantMessage, UserMessageActions } from '../assistant/MessageParts';
import { IconShieldCheck, IconWarning } from '../controls';
import { Collapsible } from '../controls';
import { userMessageView, type MaskEntry, type Message, type Segment } from '../chat/model';

/** Text and entity segments; each entity shows its real value and the token it leaves as. */
export function Segments({ segments }: { segments: Segment[] }) {
  return (
    <>
      {segments.map((segment, i) =>
        segment.type === 'entity' ? (
          <span key={i} class="entity" data-token={segment.token} title={`Sunucuya ${segment.token} olarak gider`}>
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
  if (message.role !== 'user') return <AssistantMessage message={message} entries={entries} />;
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
          <UserMessageActions message={message} />
        </div>
      )}
    </div>
  );
}
