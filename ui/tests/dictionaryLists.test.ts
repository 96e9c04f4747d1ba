import { describe, expect, it } from 'vitest';
import {
  dictionaryToCsv,
  namesFromCsv,
  parseCsv,
  parsePastedList,
  planAdditions,
  searchFold,
  type ListedName,
} from '../src/settings/dictionary/lists';
import type { DictionaryItem } from '../src/settings/maskingSettings';

const names = (list: ListedName[]) => list.map((n) => n.value);

describe('pasted lists', () => {
  it.each([
    ['one name per line', 'Ayşe Işık\nMehmet Öz\n', ['Ayşe Işık', 'Mehmet Öz']],
    ['Windows line ends and a BOM', '\uFEFFAyşe\r\nMehmet\r\n', ['Ayşe', 'Mehmet']],
    ['a spreadsheet column with more cells', 'Ayşe Işık\tKişi\t34\nKuzey A.Ş.\tKurum\n', ['Ayşe Işık', 'Kuzey A.Ş.']],
    ['semicolons between cells', 'Ayşe;Kişi\n Mehmet ;x\n', ['Ayşe', 'Mehmet']],
    ['empty lines kept for the preview', 'Ayşe\n\n  \nMehmet', ['Ayşe', '', '', 'Mehmet']],
    ['commas belong to the name', 'Kuzey Lojistik, İstanbul', ['Kuzey Lojistik, İstanbul']],
    ['nothing', '', []],
  ])('%s', (_, text, expected) => {
    expect(names(parsePastedList(text))).toEqual(expected);
  });
});

describe('CSV', () => {
  it.each([
    ['semicolons, quotes and doubled quotes', 'a;"b;c";"say ""x"""\r\n1;2;3', [['a', 'b;c', 'say "x"'], ['1', '2', '3']]],
    ['commas', 'a,b\nc,d\n', [['a', 'b'], ['c', 'd']]],
    ['tabs', 'a\tb\n', [['a', 'b']]],
    ['a line break inside quotes', '"Ayşe\nIşık";Kişi', [['Ayşe\nIşık', 'Kişi']]],
    ['a BOM and no final line end', '\uFEFFAd;Tür\nAli;Kişi', [['Ad', 'Tür'], ['Ali', 'Kişi']]],
  ])('parses %s', (_, text, rows) => {
    expect(parseCsv(text)).toEqual(rows);
  });

  it('reads names and kinds, skipping a header row; an unknown kind is refused with its row', () => {
    expect(namesFromCsv('\uFEFFAd;Tür\r\nAyşe Işık;Kişi\r\nKuzey A.Ş.;KURUM\r\nMehmet;bilinmeyen\r\nZeynep\r\n')).toEqual([
      { value: 'Ayşe Işık', kind: 'kisi', line: 2 },
      { value: 'Kuzey A.Ş.', kind: 'kurum', line: 3 },
      { value: 'Mehmet', kind: null, line: 4, problem: 'unknownKind' },
      { value: 'Zeynep', kind: null, line: 5 },
    ]);
    expect(namesFromCsv('Ali,kurum')).toEqual([{ value: 'Ali', kind: 'kurum', line: 1 }]);
  });

  it.each([
    ['Şirket', 'kurum'],
    ['sirket', 'kurum'],
    ['FİRMA', 'kurum'],
    ['Tüzel kişi', 'kurum'],
    ['kişi adı', 'kisi'],
    ['Şahıs', 'kisi'],
    ['KISI', 'kisi'],
  ])('reads the kind word %s as %s', (word, kind) => {
    expect(namesFromCsv(`Ali Veli\t${word}`)[0].kind).toBe(kind);
  });

  it('refuses a row its encoding could not give, and the preview names its row', () => {
    const names = namesFromCsv('Ad;Tür\n\uFFFDlknur \uFFFDa\uFFFDlayan;Kişi\nİlknur Çağlayan;Kişi');
    expect(names[0]).toMatchObject({ line: 2, problem: 'unreadable' });
    const plan = planAdditions(names, [], 'kisi');
    expect(plan.add).toEqual([{ value: 'İlknur Çağlayan', kind: 'kisi' }]);
    expect(plan.skipped).toEqual([{ line: 2, value: '\uFFFDlknur \uFFFDa\uFFFDlayan', reason: 'unreadable' }]);
  });

  it('writes a spreadsheet-ready file that reads back the same', () => {
    const items: DictionaryItem[] = [
      { value: 'Ayşe Işık', kind: 'kisi' },
      { value: 'Kuzey; "Lojistik"', kind: 'kurum' },
      { value: '=HYPERLINK("x")', kind: 'kisi' },
    ];
    const csv = dictionaryToCsv(items);
    expect(csv.startsWith('\uFEFFAd;Tür\r\nAyşe Işık;Kişi\r\n"Kuzey; ""Lojistik""";Kurum\r\n')).toBe(true);
    // A formula-like value is not run by the spreadsheet, and comes back as written.
    expect(csv).toContain(`"'=HYPERLINK(""x"")";Kişi\r\n`);
    expect(namesFromCsv(csv).map(({ value, kind }) => ({ value, kind }))).toEqual(items);
  });
});

describe('the preview of an addition', () => {
  it('adds new names in order and shows why the others are skipped', () => {
    const existing: DictionaryItem[] = [{ value: 'Ayşe  Işık', kind: 'kisi' }];
    const plan = planAdditions(
      [
        { value: 'AYŞE IŞIK', kind: null },
        { value: ' Mehmet   Öz ', kind: null },
        { value: '', kind: null },
        { value: 'mehmet öz', kind: null },
        { value: 'Kuzey A.Ş.', kind: 'kurum' },
        { value: 'Ayse Isik', kind: null },
      ],
      existing,
      'kisi',
    );
    expect(plan.add).toEqual([
      { value: 'Mehmet Öz', kind: 'kisi' },
      { value: 'Kuzey A.Ş.', kind: 'kurum' },
      // Another spelling is another name to the vault.
      { value: 'Ayse Isik', kind: 'kisi' },
    ]);
    expect(plan.skipped).toEqual([
      { line: 1, value: 'AYŞE IŞIK', reason: 'inDictionary' },
      { line: 3, value: '', reason: 'empty' },
      { line: 4, value: 'mehmet öz', reason: 'repeated' },
    ]);
  });
});

describe('search folding', () => {
  it.each([
    ['Işık', 'isik'],
    ['İSTANBUL', 'istanbul'],
    ['ÇAĞRI GÜNEŞ', 'cagri gunes'],
    ['Kâtip  Ûmit\tÎ', 'katip umit i'],
  ])('%s folds to %s', (text, folded) => {
    expect(searchFold(text)).toBe(folded);
  });
});
