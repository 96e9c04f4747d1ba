// The open conversation's messages. It opens at the newest message and follows new ones while
// the reader is at the bottom. Only the newest messages are put on the page at first; older
// ones are added a batch at a time as the reader scrolls up, first from those already loaded,
// then from the core a page at a time, and what the reader looks at stays where it was.
import type { ComponentChildren } from 'preact';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { MaskEntry, Message } from '../chat/model';
import { MessageView } from './MessageView';

/** Messages put on the page at first, and added per step when scrolling up. */
export const MESSAGE_BATCH = 60;
/** How close to an edge (px) counts as being at it. */
const EDGE = 120;

/** Shown with `key` = the conversation, so that each conversation starts afresh at its end. */
interface Props {
  /** The loaded messages, oldest first. */
  messages: Message[];
  entries: MaskEntry[];
  /** The conversation has messages older than `messages`, which `onLoadOlder` reads. */
  hasOlder?: boolean;
  onLoadOlder?: () => void;
  /** An older page is on its way. */
  loadingOlder?: boolean;
  /** Until the first page arrives the list is not shown as empty. */
  loaded?: boolean;
  /** A message to bring into view and focus; `onFocused` says it was done. */
  focusId?: string | null;
  onFocused?: () => void;
  onShowSent: (messageId: string) => void;
  onCopy?: (event: ClipboardEvent) => void;
  /** Shown after the newest message (an answer that is arriving). */
  children?: ComponentChildren;
}

/** A message element's distance from the top of the scrolling box's content. */
function offsetIn(scroller: HTMLElement, element: Element): number {
  return element.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop;
}

export function MessageList(props: Props) {
  const { messages, entries, hasOlder = false, onLoadOlder, loadingOlder = false, loaded = true, focusId = null, onFocused, onShowSent, onCopy, children } = props;
  const scroller = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLDivElement>(null);
  // How many of the newest messages are on the page.
  const [count, setCount] = useState(MESSAGE_BATCH);
  const atBottom = useRef(true);
  const lastId = useRef<string | null>(null);
  // The first message on the page and its place before older ones were put above it.
  const anchor = useRef<{ element: Element; top: number } | null>(null);
  const focusIndex = focusId === null ? -1 : messages.findIndex((m) => m.id === focusId);
  // A message to focus is put on the page with a batch above it.
  const wanted = focusIndex < 0 ? count : Math.max(count, messages.length - focusIndex + MESSAGE_BATCH);
  const from = Math.max(0, messages.length - wanted);
  const shown = messages.slice(from);

  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el) return;
    if (focusIndex >= 0) {
      const target = list.current?.children[focusIndex - from] as HTMLElement | undefined;
      if (target) {
        // Focusable from here only (not a tab stop), so that a screen reader reads it next.
        if (!target.hasAttribute('tabindex')) target.tabIndex = -1;
        if (wanted !== count) setCount(wanted);
        anchor.current = null;
        target.scrollIntoView({ block: 'center' });
        target.focus({ preventScroll: true });
        atBottom.current = false;
        lastId.current = messages.at(-1)?.id ?? null;
        onFocused?.();
        return;
      }
    }
    const held = anchor.current;
    if (held) {
      // Older messages were put above: keep what the reader looks at where it was. Kept
      // while a page is on its way, which puts more above when it comes.
      const moved = held.element.isConnected ? offsetIn(el, held.element) - held.top : 0;
      if (moved !== 0) {
        el.scrollTop += moved;
        held.top += moved;
      }
      if (!loadingOlder) anchor.current = null;
    }
    const newest = messages.at(-1)?.id ?? null;
    const arrived = newest !== lastId.current;
    lastId.current = newest;
    // A message the user just sent is followed even when reading further up.
    if (arrived && (atBottom.current || messages.at(-1)?.role === 'user')) {
      el.scrollTop = el.scrollHeight;
      anchor.current = null;
    }
  });

  // The answer arriving grows the list without a new message: while the reader is at the
  // bottom, the list follows it.
  const empty = messages.length === 0;
  useEffect(() => {
    const el = scroller.current;
    const content = list.current;
    if (!el || !content || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => {
      if (atBottom.current) el.scrollTop = el.scrollHeight;
    });
    observer.observe(content);
    return () => observer.disconnect();
  }, [empty]);

  const onScroll = () => {
    const el = scroller.current;
    if (!el) return;
    atBottom.current = el.scrollHeight - el.scrollTop - el.clientHeight < EDGE;
    // Near the top, once per growth: the next batch, read from the core when not loaded yet.
    const load = hasOlder && onLoadOlder && wanted + MESSAGE_BATCH > messages.length;
    if (el.scrollTop >= EDGE || anchor.current !== null || (from === 0 && !load)) return;
    const first = list.current?.firstElementChild;
    if (first) anchor.current = { element: first, top: offsetIn(el, first) };
    setCount(wanted + MESSAGE_BATCH);
    if (load) onLoadOlder();
  };

  return (
    <div ref={scroller} class="pane__messages thin-scroll" role="region" tabIndex={0} aria-label="Mesajlar" onScroll={onScroll}>
      {messages.length === 0 ? (
        loaded && (
          <div class="pane__empty">
            <p class="pane__empty-title">Bu sohbet boş</p>
            <p class="pane__empty-text">
              Yazdığınız metin cihazınızdaki şifreli kasaya kaydedilir. Göndermeden önce sunucuya neyin gideceğini görebilirsiniz.
            </p>
          </div>
        )
      ) : (
        <div ref={list} class="pane__list" onCopy={onCopy}>
          {shown.map((message) => (
            <MessageView key={message.id} message={message} entries={entries} onShowSent={() => onShowSent(message.id)} />
          ))}
          {children}
        </div>
      )}
    </div>
  );
}
