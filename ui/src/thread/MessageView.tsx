import { useMemo } from 'preact/hooks';
import { AssistantMessage, DeliveryLine, ResendButton, UserMessageActions } from '../assistant/MessageParts';
import { IconShieldCheck, IconWarning } from '../controls';
import { Collapsible } from '../controls';
import { userFooter } from '../assistant/delivery';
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
  const footer = useMemo(() => userFooter(message, view.maskedCount), [message, view.maskedCount]);
  const shown = footer.masking !== null || footer.delivery !== null || typeof view.sent === 'string';
  return (
    <div class="msg msg--user">
      <div class="msg__bubble">
        <Collapsible text={message.content}>
          <Segments segments={view.segments} />
        </Collapsible>
      </div>
      {shown && (
        <div class={`msg__footer${footer.masking?.tone === 'warning' ? ' msg__footer--unmasked' : ''}`}>
          {/* A message kept as written carries a warning, never the shield. */}
          {footer.masking && (footer.masking.tone === 'warning' ? <IconWarning aria-hidden="true" /> : <IconShieldCheck />)}
          {footer.masking && <span>{footer.masking.text}</span>}
          {footer.delivery && <DeliveryLine line={footer.delivery} />}
          {footer.canResend && <ResendButton />}
          <button type="button" class="msg__sent-link" onClick={onShowSent}>
            Ne gönderildi?
          </button>
          <UserMessageActions message={message} canCopyMasked={footer.canCopyMasked} />
        </div>
      )}
    </div>
  );
}
