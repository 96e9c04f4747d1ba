// What the composer marks while the user types: after a short pause the core is asked which
// spans of the draft it would mask (stored rules, dictionary, exceptions, the conversation's
// table), and the field shows them. Between answers, marks on unchanged text stay, so typing
// does not make the other marks blink; an answer about a draft that has changed since it was
// asked is dropped, so no mark ever lies on other text.
import { useEffect, useRef, useState } from 'preact/hooks';
import type { Invoke } from '../bridge';
import { editWindow, joinWindow, namesOutside } from './markWindow';

/** A span the core would mask, in UTF-16 units of the text it was asked about. */
export type { LiveSpan } from '../bridge';
import type { LiveSpan } from '../bridge';

export interface Marked {
  /** The draft the core was asked about, and the conversation it belongs to. */
  text: string;
  conversationId: string | null;
  spans: LiveSpan[];
  /** When the question was sent and when its answer came (performance.now), for the benchmark's update time. */
  askedAt: number;
  answeredAt: number;
  /** The performance measure the update is counted under: an edit's answer, or the check of the whole draft at rest. */
  measure?: string;
}

export const MEASURE_EDIT = 'orvane:live-marks';
export const MEASURE_CHECK = 'orvane:live-marks-check';

/**
 * Keeps the page's measures of the marks' updates bounded: the browser keeps every measure
 * until it is cleared, and a day of typing makes thousands. Past `kept` updates the measures
 * start afresh (a benchmark reads far fewer).
 */
export class MeasureBudget {
  private count = 0;

  constructor(private readonly kept: number) {}

  /** Counts one update about to be measured, clearing the measures first when over the bound. */
  countUpdate(): void {
    this.count += 1;
    if (this.count <= this.kept) return;
    this.count = 1;
    for (const measure of [MEASURE_EDIT, MEASURE_CHECK]) {
      for (const name of [measure, `${measure}:page`, `${measure}:frame`]) performance.clearMeasures(name);
    }
  }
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

function commonSuffix(a: string, b: string, limit: number): number {
  let i = 0;
  while (i < limit && a.charCodeAt(a.length - 1 - i) === b.charCodeAt(b.length - 1 - i)) i++;
  return i;
}

/**
 * The text cut into plain and marked pieces. Between answers only spans that still lie on
 * unchanged text count: those before the first changed character, and those after the last
 * one (shifted by what was typed).
 */
export function markSegments(text: string, marked: Marked | null): MarkSegment[] {
  if (!marked || marked.spans.length === 0) return [{ text, marked: false }];
  let spans: readonly LiveSpan[] = marked.spans;
  if (marked.text !== text) {
    const prefix = commonPrefix(marked.text, text);
    const suffix = commonSuffix(marked.text, text, Math.min(marked.text.length, text.length) - prefix);
    const oldTail = marked.text.length - suffix;
    const shift = text.length - marked.text.length;
    spans = marked.spans.flatMap((s) =>
      s.end <= prefix ? [s] : s.start >= oldTail ? [{ ...s, start: s.start + shift, end: s.end + shift }] : [],
    );
  }
  const out: MarkSegment[] = [];
  let at = 0;
  for (const span of spans) {
    if (span.start < at || span.end > text.length) continue;
    if (span.start > at) out.push({ text: text.slice(at, span.start), marked: false });
    out.push({ text: text.slice(span.start, span.end), marked: true });
    at = span.end;
  }
  if (at < text.length) out.push({ text: text.slice(at), marked: false });
  return out;
}

/**
 * The pieces of each line (split at line breaks, which are left out), for drawing line by
 * line. Runs on every keystroke over a long draft's pieces, so a piece without a line break
 * (nearly all of them) is taken as it is.
 */
export function markLines(segments: readonly MarkSegment[]): MarkSegment[][] {
  const lines: MarkSegment[][] = [];
  let line: MarkSegment[] = [];
  for (const segment of segments) {
    const { text, marked } = segment;
    let from = 0;
    for (let at = text.indexOf('\n'); at >= 0; at = text.indexOf('\n', from)) {
      if (at > from) line.push({ text: text.slice(from, at), marked });
      lines.push(line);
      line = [];
      from = at + 1;
    }
    if (from === 0) {
      if (text !== '') line.push(segment);
    } else if (from < text.length) {
      line.push({ text: text.slice(from), marked });
    }
  }
  lines.push(line);
  return lines;
}

/** After this long without typing, the whole draft is asked about again, whatever was asked before. */
export const FULL_CHECK_DELAY = 1500;

/**
 * The marks for `text`, asked for after each pause while `on`; none while off or empty.
 * After the first answer only the paragraphs around an edit are asked about (markWindow.ts);
 * once typing rests the whole draft is asked about again, so that the marks end up exactly
 * what the core finds in the whole draft.
 */
export function useLiveMarks(invoke: Invoke, text: string, conversationId: string | null, on: boolean): Marked | null {
  const [marked, setMarked] = useState<Marked | null>(null);
  // The latest answer, which the next question builds on.
  const latest = useRef<Marked | null>(null);
  useEffect(() => {
    const show = (next: Marked | null) => {
      latest.current = next;
      setMarked(next);
    };
    if (!on || text.trim() === '') {
      show(null);
      return;
    }
    let current = true;
    const withConversation = (args: { text: string; known?: string[] }) =>
      conversationId === null ? args : { conversationId, ...args };
    const failed = () => {
      // Marks are a help, not a promise: the preview and the send decide. A failed
      // question leaves the field unmarked.
      if (current) show(null);
    };
    const askWhole = (measure: string) => {
      const askedAt = performance.now();
      invoke('masking_spans', withConversation({ text })).then((spans) => {
        if (current) show({ text, conversationId, spans, askedAt, answeredAt: performance.now(), measure });
      }, failed);
    };
    const base = latest.current;
    const window = base && base.conversationId === conversationId ? editWindow(base.text, text) : null;
    let check: ReturnType<typeof setTimeout> | undefined;
    const timer = setTimeout(() => {
      if (!base || !window) {
        askWhole(MEASURE_EDIT);
        return;
      }
      const askedAt = performance.now();
      const known = namesOutside(base.text, base.spans, window.start, window.oldEnd);
      invoke('masking_spans', withConversation({ text: text.slice(window.start, window.end), known })).then((found) => {
        if (!current) return;
        const answeredAt = performance.now();
        const joined = joinWindow(base.text, base.spans, window, text, found);
        show({ text, conversationId, spans: joined.spans, askedAt, answeredAt, measure: MEASURE_EDIT });
        if (joined.namesChanged) askWhole(MEASURE_CHECK);
        else check = setTimeout(() => askWhole(MEASURE_CHECK), FULL_CHECK_DELAY);
      }, failed);
    }, LIVE_MARKS_DELAY);
    return () => {
      current = false;
      clearTimeout(timer);
      clearTimeout(check);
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
