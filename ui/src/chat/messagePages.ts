// The open conversation's messages arrive a page at a time: the newest page when it opens,
// older pages as the reader scrolls back, and the newest page again after a send. These
// functions join pages into the one oldest-first list the page holds.
import type { Message, MessageCursor, MessagePage } from '../bridge';

/** Messages asked for per page: more than any screen shows, few enough to answer quickly. */
export const MESSAGE_PAGE = 100;

/** An answer of message_list as a page (a plain list, from a caller that asked for all, is all). */
export function asPage(answer: Message[] | MessagePage): MessagePage {
  return Array.isArray(answer) ? { messages: answer, hasOlder: false, total: answer.length } : answer;
}

/** Where the page of messages older than `messages` ends, or null when there are none. */
export function cursorBefore(messages: readonly Message[]): MessageCursor | null {
  const oldest = messages[0];
  return oldest ? { createdAt: oldest.createdAt, id: oldest.id } : null;
}

/** Older messages put before the ones held; a message already held is not repeated. */
export function prependOlder(held: readonly Message[], older: readonly Message[]): Message[] {
  const ids = new Set(held.map((m) => m.id));
  return [...older.filter((m) => !ids.has(m.id)), ...held];
}

/**
 * The newest page joined onto what is held: the held messages older than the page stay,
 * so a reader who scrolled back keeps them. When the page does not reach back to a held
 * message (more than a page arrived, or nothing was held), the page replaces them.
 */
export function joinNewest(
  held: readonly Message[],
  heldHasOlder: boolean,
  page: MessagePage,
): { messages: Message[]; hasOlder: boolean } {
  const first = page.messages[0];
  const at = first === undefined ? -1 : held.findIndex((m) => m.id === first.id);
  if (at < 0) return { messages: [...page.messages], hasOlder: page.hasOlder };
  return { messages: [...held.slice(0, at), ...page.messages], hasOlder: heldHasOlder };
}
