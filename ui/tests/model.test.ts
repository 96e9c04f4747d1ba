import { describe, expect, it } from 'vitest';
import type { RuleId } from '../src/bridge';
import { matchesSearch, splitSegments, timeLabel, trLower, userMessageView, type MaskEntry } from '../src/chat/model';

const entry = (real: string, token: string, kind: RuleId = 'kisi'): MaskEntry => ({ real, token, kind, kindLabel: 'Kişi' });

describe('splitSegments', () => {
  it('marks a full name over the first name inside it, and the first name alone later', () => {
    const entries = [entry('Ahmet', '[KİŞİ_2]'), entry('Ahmet Yılmaz', '[KİŞİ_1]')];
    const segments = splitSegments('Ahmet Yılmaz geldi; Ahmet gitti.', entries);
    expect(segments).toEqual([
      { type: 'entity', value: 'Ahmet Yılmaz', token: '[KİŞİ_1]' },
      { type: 'text', value: ' geldi; ' },
      { type: 'entity', value: 'Ahmet', token: '[KİŞİ_2]' },
      { type: 'text', value: ' gitti.' },
    ]);
  });

  it.each([
    ['no entries', 'metin', [], [{ type: 'text', value: 'metin' }]],
    ['no occurrence', 'metin', [entry('Ali', '[KİŞİ_1]')], [{ type: 'text', value: 'metin' }]],
    ['case differs', 'ali geldi', [entry('Ali', '[KİŞİ_1]')], [{ type: 'text', value: 'ali geldi' }]],
    ['empty real value is skipped', 'a b', [entry('', '[KİŞİ_1]')], [{ type: 'text', value: 'a b' }]],
    [
      'every occurrence, no empty text segments',
      'AliAli',
      [entry('Ali', '[KİŞİ_1]')],
      [
        { type: 'entity', value: 'Ali', token: '[KİŞİ_1]' },
        { type: 'entity', value: 'Ali', token: '[KİŞİ_1]' },
      ],
    ],
    [
      'equal lengths keep the given order',
      'abc',
      [entry('ab', '[A_1]'), entry('bc', '[B_1]')],
      [
        { type: 'entity', value: 'ab', token: '[A_1]' },
        { type: 'text', value: 'c' },
      ],
    ],
    [
      'search goes on after a rejected overlap',
      'aaaa',
      [entry('aaa', '[X_1]'), entry('aa', '[Y_1]')],
      [
        { type: 'entity', value: 'aaa', token: '[X_1]' },
        { type: 'text', value: 'a' },
      ],
    ],
  ])('%s', (_name, text, entries, expected) => {
    expect(splitSegments(text, entries as MaskEntry[])).toEqual(expected);
  });
});

describe('userMessageView', () => {
  const entries = [entry('Ahmet Yılmaz', '[KİŞİ_1]'), entry('Ahmet', '[KİŞİ_2]'), entry('12345678950', '[TCKN_1]')];
  const content = 'Ahmet Yılmaz ve Ahmet, 12345678950';

  it('splits a message without sent text against the whole table', () => {
    const view = userMessageView({ id: 'm', role: 'user', content, sentContent: null, createdAt: '2026-08-10T10:00:00+00:00' }, entries);
    expect(view.maskedCount).toBe(3);
    expect(view.sent).toBeNull();
  });

  it('uses only the entries whose token was sent', () => {
    const view = userMessageView({ id: 'm', role: 'user', content, sentContent: '[KİŞİ_1] ve Ahmet, 12345678950', createdAt: '2026-08-10T10:00:00+00:00' }, entries);
    expect(view.segments.filter((s) => s.type === 'entity').map((s) => s.value)).toEqual(['Ahmet Yılmaz']);
    expect(view.maskedCount).toBe(1);
  });

  it('counts nothing when the sent text holds no token', () => {
    const view = userMessageView({ id: 'm', role: 'user', content, sentContent: content, createdAt: '2026-08-10T10:00:00+00:00' }, entries);
    expect(view.maskedCount).toBe(0);
    expect(view.segments).toEqual([{ type: 'text', value: content }]);
  });
});

describe('timeLabel', () => {
  const now = new Date(2026, 7, 10, 15, 30);
  it.each([
    ['today', new Date(2026, 7, 10, 9, 5), '09:05'],
    ['today just after midnight', new Date(2026, 7, 10, 0, 1), '00:01'],
    ['future', new Date(2026, 7, 12, 14, 2), '14:02'],
    ['yesterday late', new Date(2026, 7, 9, 23, 59), 'Dün'],
    ['two days ago', new Date(2026, 7, 8, 12, 0), '8 Ağu'],
    ['earlier', new Date(2026, 2, 3, 12, 0), '3 Mar'],
  ])('%s', (_name, date, expected) => {
    expect(timeLabel(date.toISOString(), now)).toBe(expected);
  });

  // The core writes RFC 3339 times with a numeric offset; the label is the local clock
  // time of that instant (whatever the test machine's time zone).
  it.each([
    ['2026-08-10T12:00:00+00:00', Date.UTC(2026, 7, 10, 12, 0)],
    ['2026-08-10T12:00:00Z', Date.UTC(2026, 7, 10, 12, 0)],
    ['2026-08-10T12:45:00+03:00', Date.UTC(2026, 7, 10, 9, 45)],
  ])('reads %s as its instant in local time', (text, instant) => {
    const local = new Date(instant);
    const two = (n: number) => String(n).padStart(2, '0');
    expect(timeLabel(text, now)).toBe(`${two(local.getHours())}:${two(local.getMinutes())}`);
  });

  it.each(['', 'dün', 'not a date'])('is empty for %j', (text) => {
    expect(timeLabel(text, now)).toBe('');
  });
});

describe('Turkish search', () => {
  it('lower-cases dotted and dotless i the Turkish way', () => {
    expect(trLower('IĞDIR İZMİR')).toBe('ığdır izmir');
  });

  it.each([
    ['ısparta', 'ISPARTA dosyası', true],
    ['istanbul', 'İSTANBUL davası', true],
    ['istanbul', 'ISTANBUL davası', false],
    ['  dava ', 'Kira davası', true],
    ['', 'Herhangi', true],
    ['   ', 'Herhangi', true],
    ['icra', 'Kira davası', false],
  ])('%j in %j → %s', (query, title, expected) => {
    expect(matchesSearch(title, query)).toBe(expected);
  });
});
