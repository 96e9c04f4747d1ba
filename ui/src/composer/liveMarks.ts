// What the composer marks while the user types: after a short pause the core is asked which
// spans of the draft it would mask (stored rules, dictionary, exceptions, the conversation's
// table), and the field shows them. Between answers, marks before the first changed character
// stay, so typing at the end does not make the earlier marks blink; an answer about a draft
// that has changed since it was asked is dropped, so no mark ever lies on other text.
import { useEffect, useState } from 'preact/hooks';
import type { Invoke } from '../bridge';

/** A span the core would mask, in UTF-16 units of the text it was asked about. */
export type { LiveSpan } from '../bridge';
import type { LiveSpan } from '../bridge';

export interface Marked {
  /** The draft the core was asked about, and the conversation it belongs to. */
  text: string;
  conversationId: string | null;
  spans: LiveSpan[];
  /** When the question was sent (performance.now), for the benchmark's update time. */
  askedAt: number;
}

export type MarkSegment = { text: string; marked: boolean };

/** Pause after the last keystroke before the core is asked. */
export const LIVE_MARKS_DELAY = 250;

function commonPrefix(a: string, b: string): number {
  const n = Math.min(a.length, b.length);
  let i = 0;
  while (i < n && a.charCodeAt(i) === b.charCodeAt(i)) i++;
  return i;
}

/** The text cut into plain and marked pieces; only spans that still lie on unchanged text count. */
export function markSegments(text: string, marked: Marked | null): MarkSegment[] {
  if (!marked || marked.spans.length === 0) return [{ text, marked: false }];
  const valid = marked.text === text ? text.length : commonPrefix(marked.text, text);
  const out: MarkSegment[] = [];
  let at = 0;
  for (const span of marked.spans) {
    if (span.end > valid) break;
    if (span.start < at) continue;
    if (span.start > at) out.push({ text: text.slice(at, span.start), marked: false });
    out.push({ text: text.slice(span.start, span.end), marked: true });
    at = span.end;
  }
  if (at < text.length) out.push({ text: text.slice(at), marked: false });
  return out;
}

/** The marks for `text`, asked for after each pause while `on`; none while off or empty. */
export function useLiveMarks(invoke: Invoke, text: string, conversationId: string | null, on: boolean): Marked | null {
  const [marked, setMarked] = useState<Marked | null>(null);
  useEffect(() => {
    if (!on || text.trim() === '') {
      setMarked(null);
      return;
    }
    let current = true;
    const timer = setTimeout(() => {
      const askedAt = performance.now();
      invoke('masking_spans', conversationId === null ? { text } : { conversationId, text })
        .then((spans) => {
          if (current) setMarked({ text, conversationId, spans, askedAt });
        })
        .catch(() => {
          // Marks are a help, not a promise: the preview and the send decide. A failed
          // question leaves the field unmarked.
          if (current) setMarked(null);
        });
    }, LIVE_MARKS_DELAY);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [invoke, text, conversationId, on]);
  // Until the first answer about another conversation's draft, that draft shows no marks.
  return on && marked !== null && marked.conversationId === conversationId ? marked : null;
}

/** What a screen reader hears about the marks when it reaches the field (never announced live). */
export function marksSummary(segments: readonly MarkSegment[]): string {
  const count = segments.filter((s) => s.marked).length;
  return count === 0 ? '' : `Gönderilirken ${count} değer maskelenecek.`;
}
