import { describe, expect, it } from 'vitest';
import { markSegments, type Marked } from '../src/composer/liveMarks';

const asked = (text: string, spans: [number, number][]): Marked => ({
  text,
  spans: spans.map(([start, end]) => ({ start, end, kind: 'kisi' })),
  askedAt: 0,
});

describe('markSegments', () => {
  const marked = asked('Ali Veli ile Ayşe', [
    [0, 8],
    [13, 17],
  ]);
  it.each([
    ['the text it was asked about', 'Ali Veli ile Ayşe', ['[Ali Veli]', ' ile ', '[Ayşe]']],
    ['typing at the end keeps every mark before it', 'Ali Veli ile Ayşe K', ['[Ali Veli]', ' ile ', '[Ayşe]', ' K']],
    ['a change inside a marked value drops that mark and the later ones', 'Ali Vel ile Ayşe', ['Ali Vel ile Ayşe']],
    ['a change between marks keeps the earlier one', 'Ali Veli ve Ayşe', ['[Ali Veli]', ' ve Ayşe']],
  ])('%s', (_name, text, expected) => {
    expect(markSegments(text, marked).map((s) => (s.marked ? `[${s.text}]` : s.text))).toEqual(expected);
  });

  it('no answer yet: the text unmarked', () => {
    expect(markSegments('Ali', null)).toEqual([{ text: 'Ali', marked: false }]);
  });
});
