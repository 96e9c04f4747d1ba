// Records the workspace reads from the core, and the plain functions that turn them into
// what the screen shows: Turkish lower-casing and search, time labels, the segment split.

import type { Conversation, MaskEntry, Message } from '../bridge';

export type { Conversation, MaskEntry, Message };
export type Locality = Conversation['locality'];

export type Segment = { type: 'text'; value: string } | { type: 'entity'; value: string; token: string };

export interface UserMessageView {
  id: string;
  role: string;
  segments: Segment[];
  maskedCount: number;
  sent: string | null;
}

export interface AssistantMessageView {
  id: string;
  role: string;
  segments: Segment[];
}

/**
 * Lower-cases with Turkish rules: I → ı, İ → i, then the default mapping, which is the same
 * for Turkish text. Not toLocaleLowerCase('tr-TR'): its first call loads the locale's data,
 * which cost the composer's first update of its marks a frame of its own.
 */
export function trLower(text: string): string {
  return text.replace(/İ/g, 'i').replace(/I/g, 'ı').toLowerCase();
}

/** Whether a title matches the search text (trimmed, Turkish lower-cased, substring). */
export function matchesSearch(title: string, query: string): boolean {
  const needle = trLower(query.trim());
  if (needle === '') return true;
  return trLower(title).includes(needle);
}

const DAY_MS = 86_400_000;

function localMidnight(date: Date): number {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime();
}

/**
 * The time label of a conversation row: the local time for today (or a future date), "Dün"
 * for yesterday, else day and short month; empty when the date cannot be read.
 */
export function timeLabel(updatedAt: string, now: Date = new Date()): string {
  const date = new Date(updatedAt);
  if (Number.isNaN(date.getTime())) return '';
  const days = Math.round((localMidnight(now) - localMidnight(date)) / DAY_MS);
  if (days <= 0) return date.toLocaleTimeString('tr-TR', { hour: '2-digit', minute: '2-digit' });
  if (days === 1) return 'Dün';
  return date.toLocaleDateString('tr-TR', { day: 'numeric', month: 'short' });
}

/**
 * Splits a text into plain and entity segments against mapping entries. Longer values are
 * searched first and win over shorter ones inside them; every occurrence of a value is
 * marked unless it overlaps a span accepted earlier.
 */
export function splitSegments(text: string, entries: readonly MaskEntry[]): Segment[] {
  const ordered = entries
    .map((entry, index) => ({ entry, index }))
    .sort((a, b) => b.entry.real.length - a.entry.real.length || a.index - b.index)
    .map(({ entry }) => entry);
  const spans: { start: number; end: number; entry: MaskEntry }[] = [];
  for (const entry of ordered) {
    if (entry.real === '') continue;
    let from = 0;
    for (;;) {
      const start = text.indexOf(entry.real, from);
      if (start < 0) break;
      const end = start + entry.real.length;
      if (!spans.some((s) => start < s.end && s.start < end)) spans.push({ start, end, entry });
      from = end;
    }
  }
  if (spans.length === 0) return text === '' ? [] : [{ type: 'text', value: text }];
  spans.sort((a, b) => a.start - b.start);
  const segments: Segment[] = [];
  let at = 0;
  for (const span of spans) {
    if (span.start > at) segments.push({ type: 'text', value: text.slice(at, span.start) });
    segments.push({ type: 'entity', value: span.entry.real, token: span.entry.token });
    at = span.end;
  }
  if (at < text.length) segments.push({ type: 'text', value: text.slice(at) });
  return segments;
}

/** The entries a message is split against: all of them, or those whose token was sent. */
export function entriesForMessage(sentContent: string | null, entries: readonly MaskEntry[]): MaskEntry[] {
  if (sentContent === null) return [...entries];
  return entries.filter((entry) => sentContent.includes(entry.token));
}

export function userMessageView(message: Message, entries: readonly MaskEntry[]): UserMessageView {
  const sent = message.sentContent ?? null;
  const segments = splitSegments(message.content, entriesForMessage(sent, entries));
  return {
    id: message.id,
    role: message.role,
    segments,
    maskedCount: segments.filter((s) => s.type === 'entity').length,
    sent,
  };
}

export function assistantMessageView(message: Message): AssistantMessageView {
  return { id: message.id, role: message.role, segments: [{ type: 'text', value: message.content }] };
}
