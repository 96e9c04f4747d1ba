// Asking about only the paragraphs an edit touched. A draft of 40,000 characters takes the
// core far longer to search than the paragraph being typed in, so after the first answer the
// page asks about the changed paragraphs and one on each side, sends the person names marked
// in the rest of the draft (a part of a known name is masked too, so those names change what
// is found in the paragraphs asked about), and keeps the rest's marks, shifted by the edit.
// When the names found in the paragraphs asked about are not the ones found there before,
// the rest of the draft may mark differently, and the whole draft is asked about again.
import type { LiveSpan } from '../bridge';
import { trLower } from '../chat/model';

/** A part of the draft to ask about: [start, end) in the new text, [start, oldEnd) in the old one. */
export interface EditWindow {
  start: number;
  end: number;
  oldEnd: number;
}

/** Above this share of the draft the whole draft is asked about: a window saves nothing. */
const WINDOW_SHARE = 0.5;

function paragraphStart(text: string, at: number): number {
  return at <= 0 ? 0 : text.lastIndexOf('\n', at - 1) + 1;
}

function paragraphEnd(text: string, at: number): number {
  const next = text.indexOf('\n', at);
  return next < 0 ? text.length : next;
}

/**
 * The paragraphs `after` changed from `before`, with one paragraph more on each side; null
 * when nothing changed or when the window would be most of the draft.
 */
export function editWindow(before: string, after: string): EditWindow | null {
  if (before === after) return null;
  const most = Math.min(before.length, after.length);
  let prefix = 0;
  while (prefix < most && before.charCodeAt(prefix) === after.charCodeAt(prefix)) prefix++;
  let suffix = 0;
  while (suffix < most - prefix && before.charCodeAt(before.length - 1 - suffix) === after.charCodeAt(after.length - 1 - suffix)) suffix++;
  // The paragraph where the edit starts and the one before it.
  let start = paragraphStart(after, prefix);
  if (start > 0) start = paragraphStart(after, start - 1);
  // The paragraph where the edit ends and the one after it.
  let end = paragraphEnd(after, after.length - suffix);
  if (end < after.length) end = paragraphEnd(after, end + 1);
  const oldEnd = end - (after.length - before.length);
  if (end - start > after.length * WINDOW_SHARE) return null;
  return { start, end, oldEnd };
}

/** A name in Turkish lower case with its white space collapsed. */
function folded(name: string): string {
  return trLower(name).replace(/\s+/g, ' ').trim();
}

/** The person names of two or more words marked in `text` by `spans` (folded, once each). */
export function personNames(text: string, spans: readonly LiveSpan[]): Set<string> {
  const names = new Set<string>();
  for (const span of spans) {
    if (span.kind !== 'kisi') continue;
    const name = folded(text.slice(span.start, span.end));
    if (name.includes(' ')) names.add(name);
  }
  return names;
}

/**
 * The person names of two or more words marked outside [from, to) of the old text, as
 * written, once each. Asked before every question about a long draft's hundreds of marks,
 * so nothing is folded here (folding in the Turkish locale costs milliseconds for a few
 * hundred names): the same name written in another case goes twice, and the core treats
 * both alike.
 */
export function namesOutside(text: string, spans: readonly LiveSpan[], from: number, to: number): string[] {
  const seen = new Set<string>();
  for (const span of spans) {
    if (span.kind !== 'kisi' || (span.end > from && span.start < to)) continue;
    const value = text.slice(span.start, span.end);
    if (!seen.has(value) && /\S\s+\S/.test(value)) seen.add(value);
  }
  return [...seen];
}

export interface WindowAnswer {
  /** The marks of the whole new text. */
  spans: LiveSpan[];
  /** The names found in the window are not the ones found there before: ask about the whole draft. */
  namesChanged: boolean;
}

/** The old marks outside the window (those after it shifted) with the window's own. */
export function joinWindow(oldText: string, oldSpans: readonly LiveSpan[], window: EditWindow, newText: string, found: readonly LiveSpan[]): WindowAnswer {
  const shift = window.end - window.oldEnd;
  const inside = found.map((s) => ({ ...s, start: s.start + window.start, end: s.end + window.start }));
  const before = oldSpans.filter((s) => s.end <= window.start);
  const after = oldSpans.filter((s) => s.start >= window.oldEnd).map((s) => ({ ...s, start: s.start + shift, end: s.end + shift }));
  const oldInside = oldSpans.filter((s) => s.end > window.start && s.start < window.oldEnd);
  const was = personNames(oldText, oldInside);
  const now = personNames(newText, inside);
  const namesChanged = was.size !== now.size || [...now].some((n) => !was.has(n));
  return { spans: [...before, ...inside, ...after], namesChanged };
}
