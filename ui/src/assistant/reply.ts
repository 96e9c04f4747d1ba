// How an AI answer is shown: its tokens against the conversation's mapping table. Models
// write tokens in many forms ("[KİŞİ_1]", "[Kişi_1]", "[KİŞİ 1]", "[KISI_1]", "KİŞİ_1",
// Markdown-escaped "\[KİŞİ\_1\]"); a form that names exactly one value of this
// conversation shows that value (marked, with the form it came as) and the suffixes after
// it spelled for the value. A form of a known label that names none stays as written and
// is marked as unknown. The core restores stored answers by the same rules.
import type { MaskEntry } from '../chat/model';
import { trLower } from '../chat/model';
import { reinflect } from './suffixes';

export type ReplySegment =
  | { type: 'text'; value: string }
  | { type: 'entity'; value: string; token: string }
  | { type: 'unknown'; token: string };

/** Bracketed forms (groups 1, 2), then bare ones (groups 3, 4). */
const VARIANT =
  /\\?\[\s?(\p{L}+)(?:\\?_|\s)\s?([0-9]+)\s?\\?\]|(?<![\p{L}\p{N}_\\[])(\p{L}+)\\?_([0-9]+)(?![\p{L}\p{N}])/gu;
/** Emphasis closed after a token, an apostrophe, the suffix letters. */
const SUFFIX = /^([*_]{0,2}['’])(\p{L}+)/u;
/** Every word a token may carry. */
const LABELS = ['TCKN', 'VKN', 'IBAN', 'TEL', 'EPOSTA', 'ESAS', 'KİŞİ', 'KURUM', 'ADRES'];

const ASCII_KIN: Record<string, string> = { ç: 'c', ğ: 'g', ı: 'i', ö: 'o', ş: 's', ü: 'u' };

/** "KİŞİ", "Kişi" and "KISI" are all "kisi". */
export function foldLabel(label: string): string {
  return [...trLower(label)].map((c) => ASCII_KIN[c] ?? c).join('');
}

const KNOWN_LABELS = new Set(LABELS.map(foldLabel));

function variantKey(label: string, number: string): string {
  return `${foldLabel(label)}_${number.replace(/^0+(?=\d)/, '')}`;
}

/** Each variant key and the one value it names; null when it names several. */
function variantIndex(entries: MaskEntry[]): Map<string, string | null> {
  const index = new Map<string, string | null>();
  for (const entry of entries) {
    const parts = /^\[(.+)_(\d+)\]$/u.exec(entry.token);
    if (!parts) continue;
    const key = variantKey(parts[1], parts[2]);
    const had = index.get(key);
    if (had === undefined) index.set(key, entry.real);
    else if (had !== null && trLower(had) !== trLower(entry.real)) index.set(key, null);
  }
  return index;
}

export function replySegments(text: string, entries: MaskEntry[]): ReplySegment[] {
  const byToken = new Map(entries.map((entry) => [entry.token, entry.real]));
  const index = variantIndex(entries);
  const segments: ReplySegment[] = [];
  const pushText = (value: string) => {
    if (value === '') return;
    const last = segments[segments.length - 1];
    if (last?.type === 'text') last.value += value;
    else segments.push({ type: 'text', value });
  };
  let last = 0;
  VARIANT.lastIndex = 0;
  for (let match = VARIANT.exec(text); match; match = VARIANT.exec(text)) {
    const label = match[1] ?? match[3];
    const number = match[2] ?? match[4];
    if (!KNOWN_LABELS.has(foldLabel(label))) continue;
    const at = match.index;
    const end = at + match[0].length;
    const real = byToken.get(match[0]) ?? index.get(variantKey(label, number)) ?? null;
    pushText(text.slice(last, at));
    last = end;
    if (real === null) {
      segments.push({ type: 'unknown', token: match[0] });
      continue;
    }
    segments.push({ type: 'entity', value: real, token: match[0] });
    const suffix = SUFFIX.exec(text.slice(end));
    if (suffix) {
      pushText(suffix[1] + reinflect(real, suffix[2]));
      last = end + suffix[0].length;
      VARIANT.lastIndex = last;
    }
  }
  pushText(text.slice(last));
  return segments;
}

/** The text with every known token replaced by its real value (what the core stores as content). */
export function restoreText(text: string, entries: MaskEntry[]): string {
  return replySegments(text, entries)
    .map((s) => (s.type === 'text' ? s.value : s.type === 'entity' ? s.value : s.token))
    .join('');
}

/** A token form begun but not ended: "[KİŞ", "\[KİŞİ\_1", "[KİŞİ 1". */
const OPEN_TOKEN = /^\\?\[\s?\p{L}*(?:(?:\\?_?|\s)\s?[0-9]*\s?\\?)?$/u;

/**
 * While an answer streams in: the part that can be shown. A token form that has begun but
 * not ended is held back, and so is a last word that holds a token or a suffix that may
 * still grow ("KİŞİ_1" may become "KİŞİ_12", "'n" "'nın"), so a half token never shows.
 */
export function completePart(received: string): string {
  const open = received.lastIndexOf('[');
  if (open >= 0 && received.indexOf(']', open) < 0) {
    const from = open > 0 && received[open - 1] === '\\' ? open - 1 : open;
    if (OPEN_TOKEN.test(received.slice(from))) return received.slice(0, from);
  }
  const wordStart = Math.max(received.search(/\S*$/u), 0);
  const word = received.slice(wordStart);
  return /[[_'’]/u.test(word) && /\p{L}/u.test(word) ? received.slice(0, wordStart) : received;
}
