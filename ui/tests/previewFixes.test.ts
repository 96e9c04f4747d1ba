// The preview's fix bar: a selection grows to whole words, and the kinds offered fit it.
import { describe, expect, it } from 'vitest';
import { kindsFor, snapToWords } from '../src/composer/previewFixes';

describe('snapToWords', () => {
  const text = 'Davacı Ayşe Yılmaz, 0532 418 22 90 numaralı (Kadıköy) telefondan aradı.';
  const cases: Array<[string, number, number, string | null]> = [
    ['inside two words', text.indexOf('şe'), text.indexOf('Yılmaz') + 3, 'Ayşe Yılmaz'],
    ['a whole word with the comma after it', text.indexOf('Ayşe'), text.indexOf(',') + 1, 'Ayşe Yılmaz'],
    ['a phone with the space before it', text.indexOf('0532') - 1, text.indexOf(' numaralı'), '0532 418 22 90'],
    ['a word in brackets, brackets and all', text.indexOf('('), text.indexOf(')') + 1, 'Kadıköy'],
    ['one letter of a word', text.indexOf('ö'), text.indexOf('ö') + 1, 'Kadıköy'],
    ['only spaces and punctuation', text.indexOf(','), text.indexOf(',') + 2, null],
  ];
  it.each(cases)('%s', (_name, start, end, expected) => {
    expect(snapToWords(text, start, end)).toBe(expected);
  });

  it('refuses a selection longer than a value', () => {
    expect(snapToWords('a '.repeat(200), 0, 400)).toBeNull();
  });
});

describe('kindsFor', () => {
  const cases: Array<[string, string]> = [
    ['0532 418 22 90', 'tel'],
    ['+44 20 7946 0958', 'tel'],
    ['10000000146', 'tckn'],
    ['1234567890', 'vkn'],
    ['TR33 0006 1005 1978 6457 8413 26', 'vkn'],
    ['ayse@ornek.com.tr', 'tel'],
    ['2024/1234', 'esas'],
    ['Ayşe Yılmaz', 'kisi'],
    ['Yıldız İnşaat Ltd. Şti.', 'kurum'],
    ['Caferağa Mah. Moda Cad. No: 5', 'adres'],
  ];
  it.each(cases)('%s is offered first as %s', (value, kind) => {
    expect(kindsFor(value)[0]).toBe(kind);
  });

  it('never offers a number as a name, nor a name as a number', () => {
    expect(kindsFor('0532 418 22 90')).not.toContain('kisi');
    expect(kindsFor('Ayşe Yılmaz')).not.toContain('tel');
    expect(kindsFor('Ayşe Yılmaz')).not.toContain('tckn');
  });
});
