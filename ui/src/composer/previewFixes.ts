// Corrections made in the preview: a value the detector missed is masked from now on (it goes
// into the dictionary), a value it should not have found is never masked again (it goes into
// the vault's exception list). Either way the preview is asked for again, so both columns and
// the mapping table show what the core will now send.
import { sameValue, type MaskingSettingsController, type RuleId } from '../settings/maskingSettings';
import type { SendFlow } from './sendFlow';

/** Longest selection offered for masking: a name, a number or an address, not a paragraph. */
export const MAX_FIX_LENGTH = 200;

export async function maskFromNowOn(masking: MaskingSettingsController, flow: SendFlow, value: string, kind: RuleId): Promise<void> {
  const excepted = masking.get().exceptions.filter((v) => sameValue(v, value));
  for (const v of excepted) await masking.removeException(v);
  await masking.addParty(value, kind);
  await flow.refreshPreview();
}

export async function neverMask(masking: MaskingSettingsController, flow: SendFlow, value: string): Promise<void> {
  // A dictionary name would say "always" while the exception says "never": the user's latest word wins.
  const listed = masking.get().dictionary.filter((item) => sameValue(item.value, value));
  for (const item of listed) await masking.removeParty(item.value);
  await masking.addException(value);
  await flow.refreshPreview();
}

/** A letter or digit: what a word is made of. */
const WORD_CHAR = /[\p{L}\p{N}]/u;
/** Punctuation a selection drags in at its ends ("Ayşe Yılmaz," or "(0532 …)"), never part of a value. */
const EDGE_PUNCTUATION = /^[\s,;:!?()[\]"'“”‘’«»]+|[\s,;:!?()[\]"'“”‘’«»]+$/gu;

/**
 * The selection [start, end) of `text` grown to whole words at both ends ("şe Yılm" → "Ayşe
 * Yılmaz"), then trimmed of spaces and the punctuation around it; none when nothing is left or
 * it is too long.
 */
export function snapToWords(text: string, start: number, end: number): string | null {
  let from = Math.max(0, Math.min(start, end));
  let to = Math.min(text.length, Math.max(start, end));
  while (from > 0 && WORD_CHAR.test(text[from - 1]) && (from === to || WORD_CHAR.test(text[from]))) from--;
  while (to < text.length && WORD_CHAR.test(text[to]) && (from === to || WORD_CHAR.test(text[to - 1]))) to++;
  const value = text.slice(from, to).replace(EDGE_PUNCTUATION, '').replace(/\s+/g, ' ').trim();
  if (value === '' || value.length > MAX_FIX_LENGTH) return null;
  return value;
}

const LETTERS = /\p{L}/u;

/**
 * The kinds a selected value can be, the likeliest first: a number is never offered as a
 * person's name, nor a name as a phone ("0532 418 22 90" → telefon; "Ayşe Yılmaz" → kişi).
 */
export function kindsFor(value: string): RuleId[] {
  const compact = value.replace(/[\s.()-]/g, '');
  if (/@/.test(value)) return ['tel'];
  if (/^TR\d{24}$/i.test(compact)) return ['vkn'];
  if (/^\d{4}\/\d+$/.test(compact)) return ['esas'];
  if (!LETTERS.test(value) || /^\+?\d+$/.test(compact)) {
    const digits = compact.replace(/\D/g, '');
    const kinds: RuleId[] = [];
    if (digits.length === 11 && !digits.startsWith('0')) kinds.push('tckn');
    if (digits.length === 10 && !digits.startsWith('5')) kinds.push('vkn');
    if (digits.length >= 7) kinds.push('tel');
    kinds.push('esas');
    for (const k of ['tckn', 'vkn', 'tel'] as const) if (!kinds.includes(k)) kinds.push(k);
    return kinds;
  }
  const folded = value.toLocaleLowerCase('tr');
  if (/\b(mah(allesi)?|mh|cad(desi)?|cd|sok(ak)?|sk|bulvarı|no\s*:)(\.|\b)/u.test(folded)) return ['adres', 'kurum', 'kisi'];
  if (/(a\.?ş\.?|ltd\.?|şti\.?|şirketi|vakfı|derneği|gmbh|inc\.?|llc)$/u.test(folded)) return ['kurum', 'kisi', 'adres'];
  return ['kisi', 'kurum', 'adres'];
}

/** The selection inside `root` as offsets of its text; none when it lies (partly) outside it. */
function selectionOffsets(root: HTMLElement): { start: number; end: number } | null {
  const selection = root.ownerDocument.getSelection();
  if (!selection || selection.isCollapsed || selection.rangeCount === 0) return null;
  const range = selection.getRangeAt(0);
  if (!root.contains(range.startContainer) || !root.contains(range.endContainer)) return null;
  const before = root.ownerDocument.createRange();
  before.selectNodeContents(root);
  before.setEnd(range.startContainer, range.startOffset);
  const start = before.toString().length;
  return { start, end: start + range.toString().length };
}

/** The value selected inside `root`, grown to whole words (`snapToWords`). */
export function selectedIn(root: HTMLElement): string | null {
  const offsets = selectionOffsets(root);
  if (!offsets) return null;
  return snapToWords(root.textContent ?? '', offsets.start, offsets.end);
}
