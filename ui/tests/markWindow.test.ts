import { describe, expect, it } from 'vitest';
import { editWindow, joinWindow, namesOutside } from '../src/composer/markWindow';

const span = (start: number, end: number, kind: 'kisi' | 'tckn' = 'kisi') => ({ start, end, kind });
const para = (n: number) => Array.from({ length: n }, (_, i) => `Paragraf ${i + 1}.`).join('\n');

describe('editWindow', () => {
  const before = para(10);
  it.each([
    // The changed paragraph with one on each side, in the new text's offsets.
    ['a letter typed in the fifth paragraph', before.replace('Paragraf 5.', 'Paragraf 5x.'), ['Paragraf 4.', 'Paragraf 6.']],
    ['a letter at the very end', `${before}x`, ['Paragraf 9.', 'Paragraf 10.x']],
    // The edit ends where the first old paragraph starts: that one and the next come along.
    ['a new paragraph at the start', `Yeni\n${before}`, ['Yeni', 'Paragraf 2.']],
    ['a paragraph removed', before.replace('Paragraf 5.\n', ''), ['Paragraf 4.', 'Paragraf 7.']],
  ])('%s', (_what, after, [first, last]) => {
    const window = editWindow(before, after)!;
    const asked = after.slice(window.start, window.end);
    expect(asked.startsWith(first)).toBe(true);
    expect(asked.endsWith(last)).toBe(true);
    // The text after the window is the old text after its old end.
    expect(after.slice(window.end)).toBe(before.slice(window.oldEnd));
    expect(after.slice(0, window.start)).toBe(before.slice(0, window.start));
  });

  it('no window when nothing changed or the edit is most of the draft', () => {
    expect(editWindow(before, before)).toBeNull();
    expect(editWindow(para(2), `${para(2)}x`)).toBeNull();
    expect(editWindow(before, 'başka')).toBeNull();
  });
});

describe('joinWindow and namesOutside', () => {
  const oldText = 'Ali Veli\norta\nAyşe Kaya 10000000146';
  const oldSpans = [span(0, 8), span(14, 23), span(24, 35, 'tckn')];

  it('keeps the marks before the window, shifts those after it, and puts the window\'s own in', () => {
    const newText = 'Ali Veli\norta uzun\nAyşe Kaya 10000000146';
    const window = { start: 9, end: 18, oldEnd: 13 };
    const joined = joinWindow(oldText, oldSpans, window, newText, [span(0, 4, 'tckn')]);
    expect(joined.spans).toEqual([span(0, 8), span(9, 13, 'tckn'), span(19, 28), span(29, 40, 'tckn')]);
    expect(joined.namesChanged).toBe(false);
  });

  it.each([
    ['a name gone from the window', [], true],
    ['the same name, other case', [span(0, 9)], false],
    ['a name more', [span(0, 9), span(5, 21)], true],
  ])('names changed: %s', (_what, found, changed) => {
    const window = { start: 14, end: oldText.length, oldEnd: oldText.length };
    const newText = `${oldText.slice(0, 14)}AYŞE KAYA 10000000146`;
    expect(joinWindow(oldText, oldSpans, window, newText, found).namesChanged).toBe(changed);
  });

  it('a name in capitals with dotted and dotless I is the same name', () => {
    const before = 'Işık İnce geldi';
    const after = 'IŞIK İNCE geldi';
    const window = { start: 0, end: after.length, oldEnd: before.length };
    expect(joinWindow(before, [span(0, 10)], window, after, [span(0, 10)]).namesChanged).toBe(false);
  });

  it('namesOutside gives the names of two or more words outside the window, once each as written', () => {
    const text = 'Ali Veli ve Ali VELİ, Ayşe, Can Ak; Ali Veli';
    const spans = [span(0, 8), span(12, 20), span(22, 26), span(28, 34), span(36, 44)];
    expect(namesOutside(text, spans, 27, 34)).toEqual(['Ali Veli', 'Ali VELİ']);
  });
});
