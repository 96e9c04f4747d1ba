// How a file's text was read, in words: the line the preview shows under the file's name,
// and the warning when OCR read a page unsurely or lost text, so the user checks the text
// before it leaves.
import type { PageReading } from '../bridge';

export type { PageReading };

export interface ReadingNote {
  /** "karar.pdf · 3 sayfa: sayfa 1–2 metin katmanından, sayfa 3 OCR ile okundu (güven %88)" */
  summary: string;
  /** Set when some page's text should be checked against the file. */
  warning: string | null;
}

/** Page numbers as runs: [1, 2, 3, 5] → "1–3, 5". */
export function pageRuns(pages: number[]): string {
  const runs: string[] = [];
  for (let i = 0; i < pages.length; ) {
    let j = i;
    while (j + 1 < pages.length && pages[j + 1] === pages[j] + 1) j += 1;
    runs.push(i === j ? `${pages[i]}` : `${pages[i]}–${pages[j]}`);
    i = j + 1;
  }
  return runs.join(', ');
}

function meanConfidence(readings: PageReading[]): number | null {
  const known = readings.map((r) => r.confidence).filter((c): c is number => c !== null);
  if (known.length === 0) return null;
  return Math.round(known.reduce((sum, c) => sum + c, 0) / known.length);
}

function confidencePart(readings: PageReading[]): string {
  const confidence = meanConfidence(readings);
  return confidence === null ? '' : ` (güven %${confidence})`;
}

export function readingNote(name: string, readings: PageReading[]): ReadingNote {
  if (readings.length === 0) return { summary: `${name} · belgenin kendi metninden okundu`, warning: null };
  const numbered = readings.map((reading, i) => ({ ...reading, page: i + 1 }));
  const ocr = numbered.filter((r) => r.ocr);
  const layer = numbered.filter((r) => !r.ocr);
  let how: string;
  if (ocr.length === 0) how = 'metin katmanından okundu';
  else if (layer.length === 0) how = `taranmış görüntüden OCR ile okundu${confidencePart(ocr)}`;
  else {
    how =
      `sayfa ${pageRuns(layer.map((r) => r.page))} metin katmanından, ` +
      `sayfa ${pageRuns(ocr.map((r) => r.page))} OCR ile okundu${confidencePart(ocr)}`;
  }
  const pages = readings.length === 1 ? '' : `${readings.length} sayfa: `;
  const doubtful = numbered.filter((r) => r.doubtful).map((r) => r.page);
  let warning: string | null = null;
  if (doubtful.length > 0) {
    const where = readings.length === 1 ? 'Görüntü' : `Sayfa ${pageRuns(doubtful)}`;
    warning =
      `${where} OCR ile güvensiz okundu: metin eksik ya da hatalı olabilir ve okunamayan kişisel veriler maskelenmez. ` +
      'Göndermeden önce soldaki metni belgeyle karşılaştırın; okunamamış bir değer varsa belgenin daha net bir kopyasını ekleyin.';
  }
  return { summary: `${name} · ${pages}${how}`, warning };
}
