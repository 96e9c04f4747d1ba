// Reading lists of names for the dictionary: a pasted column (one name per line, or cells of
// a spreadsheet copied with tabs or semicolons between them), and CSV files; writing the
// dictionary out as CSV for a spreadsheet. Pure functions, so that the preview shows
// exactly what adding will send.
import type { DictionaryItem, PartyKind } from '../maskingSettings';
import { PARTY_KINDS } from '../rules';

/** A name read from a list, with the kind its row gave (none: the kind chosen for the list). */
export interface ListedName {
  value: string;
  kind: PartyKind | null;
  /** The row of the file it came from, when that differs from its place in the list. */
  line?: number;
  /** Why the row cannot be added as it is. */
  problem?: 'unknownKind' | 'unreadable';
}

export type SkipReason = 'empty' | 'inDictionary' | 'repeated' | 'unknownKind' | 'unreadable';

export interface SkippedLine {
  /** The line (1-based) of the pasted text or the row of the file. */
  line: number;
  value: string;
  reason: SkipReason;
}

export interface AdditionPlan {
  add: DictionaryItem[];
  skipped: SkippedLine[];
}

export const SKIP_REASON_TEXT: Record<SkipReason, string> = {
  empty: 'boş satır',
  inDictionary: 'zaten sözlükte',
  repeated: 'listede tekrar',
  unknownKind: 'bilinmeyen tür: “Kişi” ya da “Kurum” olmalı',
  unreadable: 'okunamayan karakter var: dosyayı UTF-8 olarak kaydedin',
};

const BOM = '\uFEFF';

/** The key the vault compares dictionary values by: Turkish lower case, white space as one space. */
export function dictionaryKey(value: string): string {
  return value.trim().split(/\s+/u).join(' ').toLocaleLowerCase('tr-TR');
}

const PLAIN: Record<string, string> = { ı: 'i', î: 'i', ş: 's', ç: 'c', ğ: 'g', ö: 'o', ü: 'u', û: 'u', â: 'a' };

/** The search fold the core uses too: "isik" finds "Işık". */
export function searchFold(text: string): string {
  return text
    .toLocaleLowerCase('tr-TR')
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/gu, '')
    .normalize('NFC')
    .replace(/[ıîşçğöüûâ]/gu, (c) => PLAIN[c] ?? c)
    .replace(/\s+/gu, ' ')
    .trim();
}

function lines(text: string): string[] {
  return text.replace(/^\uFEFF/u, '').split(/\r\n|\r|\n/u);
}

/**
 * The names of a pasted text, one per line: the first cell of each line when cells are
 * separated by tabs or semicolons (a copied spreadsheet column or row). Empty lines stay as
 * empty names so that the preview can show them as skipped; a trailing line break adds none.
 */
export function parsePastedList(text: string): ListedName[] {
  const all = lines(text);
  if (all.length > 0 && all[all.length - 1] === '') all.pop();
  return all.map((line) => ({ value: line.split(/[\t;]/u)[0].trim(), kind: null }));
}

/** The rows of a CSV text (RFC 4180 quoting), its delimiter guessed from the first line: `;`, `,` or tab. */
export function parseCsv(text: string): string[][] {
  const body = text.replace(/^\uFEFF/u, '');
  const delimiter = guessDelimiter(body.slice(0, body.search(/\r|\n|$/u)));
  const rows: string[][] = [];
  let row: string[] = [];
  let cell = '';
  let quoted = false;
  for (let i = 0; i < body.length; i++) {
    const c = body[i];
    if (quoted) {
      if (c === '"' && body[i + 1] === '"') {
        cell += '"';
        i++;
      } else if (c === '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c === '"' && cell === '') {
      quoted = true;
    } else if (c === delimiter) {
      row.push(cell);
      cell = '';
    } else if (c === '\r' || c === '\n') {
      if (c === '\r' && body[i + 1] === '\n') i++;
      row.push(cell);
      rows.push(row);
      row = [];
      cell = '';
    } else {
      cell += c;
    }
  }
  if (cell !== '' || row.length > 0) {
    row.push(cell);
    rows.push(row);
  }
  return rows;
}

function guessDelimiter(firstLine: string): string {
  let best = ';';
  let most = 0;
  for (const d of [';', '\t', ',']) {
    const count = firstLine.split(d).length - 1;
    if (count > most) {
      best = d;
      most = count;
    }
  }
  return best;
}

/** The words a spreadsheet's kind column may hold, compared without case or accents. */
const KIND_WORDS: Record<PartyKind, string[]> = {
  kisi: ['kişi adı', 'şahıs', 'gerçek kişi', 'müvekkil', 'kişi', 'person'],
  kurum: ['kurum adı', 'şirket', 'firma', 'tüzel kişi', 'company', 'organization'],
};
const KIND_BY_KEY = new Map<string, PartyKind>(
  PARTY_KINDS.flatMap((k): [string, PartyKind][] => [
    [searchFold(k.id), k.id],
    [searchFold(k.label), k.id],
    ...KIND_WORDS[k.id].map((word): [string, PartyKind] => [searchFold(word), k.id]),
  ]),
);
const HEADER_NAMES = new Set(['ad', 'adi', 'ad soyad', 'deger', 'isim', 'name', 'value', 'unvan']);

/** A cell that a spreadsheet would run as a formula is written with a leading apostrophe. */
const FORMULA_START = /^[=+\-@\t\r]/u;

/**
 * The names of a CSV file: the first column, the second read as the kind ("Kişi", "Kurum",
 * their ids, or a word such as "Şirket", "sirket" or "Şahıs", without regard to case or
 * accents); a row whose kind is another word, or that holds characters its encoding could
 * not give, is refused with its row number. A first row whose first cell is a column title
 * ("Ad", "Değer") is a header and is left out. The apostrophe written in front of
 * formula-like cells is taken off.
 */
export function namesFromCsv(text: string): ListedName[] {
  const rows = parseCsv(text);
  const header = rows.length > 0 && HEADER_NAMES.has(searchFold(rows[0][0] ?? ''));
  if (header) rows.shift();
  return rows.map((cells, index) => {
    let value = (cells[0] ?? '').trim();
    if (value.startsWith("'") && FORMULA_START.test(value.slice(1))) value = value.slice(1);
    const kindCell = (cells[1] ?? '').trim();
    const kind = kindCell === '' ? null : (KIND_BY_KEY.get(searchFold(kindCell)) ?? null);
    const name: ListedName = { value, kind, line: index + (header ? 2 : 1) };
    // U+FFFD: bytes the file's encoding did not give a character for; a name with one
    // would never match the text it stands for.
    if (cells.some((cell) => cell.includes('\uFFFD'))) name.problem = 'unreadable';
    else if (kindCell !== '' && kind === null) name.problem = 'unknownKind';
    return name;
  });
}

function csvCell(text: string): string {
  const safe = FORMULA_START.test(text) ? `'${text}` : text;
  return /[;,"\r\n\t]/u.test(safe) ? `"${safe.replace(/"/gu, '""')}"` : safe;
}

/**
 * The dictionary as a CSV file for spreadsheets: UTF-8 with a byte-order mark, semicolons
 * between cells (what a spreadsheet set to Turkish expects), CRLF line ends, a header row.
 */
export function dictionaryToCsv(items: readonly DictionaryItem[]): string {
  const label = (kind: string) => PARTY_KINDS.find((k) => k.id === kind)?.label ?? kind;
  const rows = [['Ad', 'Tür'], ...items.map((item) => [item.value, label(item.kind)])];
  return BOM + rows.map((cells) => cells.map(csvCell).join(';')).join('\r\n') + '\r\n';
}

/**
 * What adding a list would do: the names that are new, in order, with the list's kind where
 * their row gave none; and the lines skipped — empty, already in the dictionary (by the
 * vault's comparison key), or repeating an earlier line of the list.
 */
export function planAdditions(names: readonly ListedName[], existing: readonly DictionaryItem[], kind: PartyKind): AdditionPlan {
  const known = new Set(existing.map((item) => dictionaryKey(item.value)));
  const seen = new Set<string>();
  const plan: AdditionPlan = { add: [], skipped: [] };
  names.forEach((name, index) => {
    const value = name.value.trim().split(/\s+/u).join(' ');
    const key = dictionaryKey(value);
    const line = name.line ?? index + 1;
    if (key === '') plan.skipped.push({ line, value: '', reason: 'empty' });
    else if (name.problem) plan.skipped.push({ line, value, reason: name.problem });
    else if (known.has(key)) plan.skipped.push({ line, value, reason: 'inDictionary' });
    else if (seen.has(key)) plan.skipped.push({ line, value, reason: 'repeated' });
    else {
      seen.add(key);
      plan.add.push({ value, kind: name.kind ?? kind });
    }
  });
  return plan;
}
