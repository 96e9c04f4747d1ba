import { describe, expect, it } from 'vitest';
import { pageRuns, readingNote, type PageReading } from '../src/composer/readingNote';

const layer: PageReading = { ocr: false, confidence: null, doubtful: false };
const ocr = (confidence: number, doubtful = false): PageReading => ({ ocr: true, confidence, doubtful });

describe('how a file was read', () => {
  it('page numbers as runs', () => {
    expect(pageRuns([1, 2, 3, 5, 7, 8])).toBe('1–3, 5, 7–8');
    expect(pageRuns([4])).toBe('4');
    expect(pageRuns([])).toBe('');
  });

  it.each([
    ['a file without pages', 'a.docx', [], 'a.docx · belgenin kendi metninden okundu', null],
    ['a text PDF', 'a.pdf', [layer, layer], 'a.pdf · 2 sayfa: metin katmanından okundu', null],
    ['a photo', 'foto.jpg', [ocr(91)], 'foto.jpg · taranmış görüntüden OCR ile okundu (güven %91)', null],
    [
      'a mixed PDF with one unsure page',
      'karar.pdf',
      [layer, layer, ocr(90), ocr(60, true)],
      'karar.pdf · 4 sayfa: sayfa 1–2 metin katmanından, sayfa 3–4 OCR ile okundu (güven %75)',
      'Sayfa 4 OCR ile güvensiz okundu',
    ],
    ['an unsure photo', 'foto.jpg', [ocr(88, true)], 'foto.jpg · taranmış görüntüden OCR ile okundu (güven %88)', 'Görüntü OCR ile güvensiz okundu'],
  ])('%s', (_what, name, readings, summary, warning) => {
    const note = readingNote(name, readings as PageReading[]);
    expect(note.summary).toBe(summary);
    if (warning === null) expect(note.warning).toBeNull();
    else expect(note.warning).toContain(warning);
  });
});
