// How an AI answer is shown: its tokens against the conversation's mapping table. A token
// the table knows shows its real value (marked, with the token it came as); a token it
// does not know stays as written and is marked as unknown.
import type { MaskEntry } from '../chat/model';

export type ReplySegment =
  | { type: 'text'; value: string }
  | { type: 'entity'; value: string; token: string }
  | { type: 'unknown'; token: string };

/** The shape of every token the masking makes, e.g. [KİŞİ_1]. */
const TOKEN = /\[[A-ZÇĞİÖŞÜ]+_[0-9]+\]/gu;

export function replySegments(text: string, entries: MaskEntry[]): ReplySegment[] {
  const byToken = new Map(entries.map((entry) => [entry.token, entry.real]));
  const segments: ReplySegment[] = [];
  let last = 0;
  for (const match of text.matchAll(TOKEN)) {
    const at = match.index ?? 0;
    if (at > last) segments.push({ type: 'text', value: text.slice(last, at) });
    const real = byToken.get(match[0]);
    segments.push(real === undefined ? { type: 'unknown', token: match[0] } : { type: 'entity', value: real, token: match[0] });
    last = at + match[0].length;
  }
  if (last < text.length) segments.push({ type: 'text', value: text.slice(last) });
  return segments;
}

/** The text with every known token replaced by its real value (what the core stores as content). */
export function restoreText(text: string, entries: MaskEntry[]): string {
  return replySegments(text, entries)
    .map((s) => (s.type === 'text' ? s.value : s.type === 'entity' ? s.value : s.token))
    .join('');
}

/**
 * While an answer streams in: the part that can be shown, without a token that has begun
 * but not ended yet (so a half token never shows as text).
 */
export function completePart(received: string): string {
  const open = received.lastIndexOf('[');
  if (open < 0 || received.indexOf(']', open) >= 0) return received;
  return /^\[[A-ZÇĞİÖŞÜ]*(_[0-9]*)?$/u.test(received.slice(open)) ? received.slice(0, open) : received;
}
