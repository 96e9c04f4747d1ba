// The open conversation's messages. It opens at the newest message and follows new ones while
// the reader is at the bottom; only the newest messages are put on the page at first, and
// older ones are added a batch at a time as the reader scrolls up, so a conversation of
// thousands of messages opens as fast as a short one.
import type { ComponentChildren } from 'preact';
import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { MaskEntry, Message } from './model';
import { MessageView } from './MessageView';

/** Messages put on the page at first, and added per step when scrolling up. */
export const MESSAGE_BATCH = 60;
/** How close to an edge (px) counts as being at it. */
const EDGE = 120;

/** Shown with `key` = the conversation, so that each conversation starts afresh at its end. */
interface Props {
  messages: Message[];
  entries: MaskEntry[];
  onShowSent: (messageId: string) => void;
  onCopy?: (event: ClipboardEvent) => void;
  /** Shown after the newest message (an answer that is arriving). */
  children?: ComponentChildren;
}

export function MessageList({ messages, entries, onShowSent, onCopy, children }: Props) {
  const scroller = useRef<HTMLDivElement>(null);
  // How many of the newest messages are on the page.
  const [count, setCount] = useState(MESSAGE_BATCH);
  const atBottom = useRef(true);
  const lastId = useRef<string | null>(null);
  const grownFrom = useRef<number | null>(null);
  const from = Math.max(0, messages.length - count);
  const shown = messages.slice(from);

  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el) return;
    if (grownFrom.current !== null) {
      // Older messages were put above: keep what the reader looks at where it was.
      el.scrollTop += el.scrollHeight - grownFrom.current;
      grownFrom.current = null;
      return;
    }
    const newest = messages.at(-1)?.id ?? null;
    const arrived = newest !== lastId.current;
    lastId.current = newest;
    // A message the user just sent is followed even when reading further up.
    if (arrived && (atBottom.current || messages.at(-1)?.role === 'user')) el.scrollTop = el.scrollHeight;
  });

  const onScroll = () => {
    const el = scroller.current;
    if (!el) return;
    atBottom.current = el.scrollHeight - el.scrollTop - el.clientHeight < EDGE;
    if (el.scrollTop < EDGE && from > 0 && grownFrom.current === null) {
      grownFrom.current = el.scrollHeight;
      setCount((n) => n + MESSAGE_BATCH);
    }
  };

  return (
    <div ref={scroller} class="pane__messages thin-scroll" role="region" tabIndex={0} aria-label="Mesajlar" onScroll={onScroll}>
      {messages.length === 0 ? (
        <div class="pane__empty">
          <p class="pane__empty-title">Bu sohbet boş</p>
          <p class="pane__empty-text">
            Yazdığınız metin cihazınızdaki şifreli kasaya kaydedilir. Göndermeden önce sunucuya neyin gideceğini görebilirsiniz.
          </p>
        </div>
      ) : (
        <div class="pane__list" onCopy={onCopy}>
          {shown.map((message) => (
            <MessageView key={message.id} message={message} entries={entries} onShowSent={() => onShowSent(message.id)} />
          ))}
          {children}
        </div>
      )}
    </div>
  );
}
