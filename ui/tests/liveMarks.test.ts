import { act, cleanup, renderHook, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { markLines, markSegments, MEASURE_CHECK, MEASURE_EDIT, MeasureBudget, useLiveMarks, type Marked } from '../src/composer/liveMarks';
import { FakeCore } from './fakeBridge';

const asked = (text: string, spans: [number, number][]): Marked => ({
  text,
  conversationId: null,
  spans: spans.map(([start, end]) => ({ start, end, kind: 'kisi' })),
  askedAt: 0,
  answeredAt: 0,
});

describe('markSegments', () => {
  const marked = asked('Ali Veli ile Ayşe', [
    [0, 8],
    [13, 17],
  ]);
  it.each([
    ['the text it was asked about', 'Ali Veli ile Ayşe', ['[Ali Veli]', ' ile ', '[Ayşe]']],
    ['typing at the end keeps every mark before it', 'Ali Veli ile Ayşe K', ['[Ali Veli]', ' ile ', '[Ayşe]', ' K']],
    ['a change inside a marked value drops that mark; the later ones move with the text', 'Ali Vel ile Ayşe', ['Ali Vel ile ', '[Ayşe]']],
    ['a change between marks keeps both', 'Ali Veli ve Ayşe', ['[Ali Veli]', ' ve ', '[Ayşe]']],
    ['typing at the start moves every mark', 'X Ali Veli ile Ayşe', ['X ', '[Ali Veli]', ' ile ', '[Ayşe]']],
  ])('%s', (_name, text, expected) => {
    expect(markSegments(text, marked).map((s) => (s.marked ? `[${s.text}]` : s.text))).toEqual(expected);
  });

  it('no answer yet: the text unmarked', () => {
    expect(markSegments('Ali', null)).toEqual([{ text: 'Ali', marked: false }]);
  });

  it.each([
    ['a mark across lines is in both', 'a\nAli\nVeli b\n', [[2, 10]], [['a'], ['[Ali]'], ['[Veli]', ' b'], []]],
    ['empty lines at the start and between', '\n\nAli\n\nVeli', [[2, 5], [7, 11]], [[], [], ['[Ali]'], [], ['[Veli]']]],
    ['a line break right after a mark', 'Ali\nb', [[0, 3]], [['[Ali]'], ['b']]],
    ['no line break', 'Ali ve Veli', [[7, 11]], [['Ali ve ', '[Veli]']]],
  ])('markLines splits the pieces at line breaks: %s', (_name, text, spans, expected) => {
    const lines = markLines(markSegments(text, asked(text, spans as [number, number][])));
    expect(lines.map((line) => line.map((s) => (s.marked ? `[${s.text}]` : s.text)))).toEqual(expected);
  });
});

describe('useLiveMarks', () => {
  afterEach(cleanup);

  type Props = { text: string; conversationId: string | null; on: boolean };
  function mount(core: FakeCore, initialProps: Props) {
    return renderHook((p: Props) => useLiveMarks(core.invoke, p.text, p.conversationId, p.on), { initialProps });
  }
  const askedCount = (core: FakeCore) => core.names().filter((n) => n === 'masking_spans').length;
  const span = (start: number, end: number) => ({ start, end, kind: 'kisi' as const });

  it('an answer about a draft that changed since it was asked is dropped; the newer one is shown', async () => {
    const core = new FakeCore().on('masking_spans', 'defer');
    const hook = mount(core, { text: 'Ali Veli', conversationId: 'c1', on: true });
    await waitFor(() => expect(askedCount(core)).toBe(1));
    hook.rerender({ text: 'Ayşe', conversationId: 'c1', on: true });
    await act(async () => core.take('masking_spans').resolve([span(0, 8)]));
    // By the time the newer draft is asked about, the older answer has long been in.
    await waitFor(() => expect(askedCount(core)).toBe(2));
    expect(hook.result.current).toBeNull();
    expect(core.calls[1].args).toEqual({ conversationId: 'c1', text: 'Ayşe' });
    await act(async () => core.take('masking_spans').resolve([span(0, 4)]));
    await waitFor(() => expect(hook.result.current).toMatchObject({ text: 'Ayşe', spans: [span(0, 4)] }));
  });

  it.each([
    ['another conversation', { text: 'Ali Veli', conversationId: 'c2', on: true }],
    ['masking switched off', { text: 'Ali Veli', conversationId: 'c1', on: false }],
    ['an emptied draft', { text: '  ', conversationId: 'c1', on: true }],
  ])('the marks go at once with %s', async (_name, next) => {
    const core = new FakeCore().on('masking_spans', () => [span(0, 8)]);
    const hook = mount(core, { text: 'Ali Veli', conversationId: 'c1', on: true });
    await waitFor(() => expect(hook.result.current?.spans).toEqual([span(0, 8)]));
    hook.rerender(next);
    expect(hook.result.current).toBeNull();
  });
});

describe('useLiveMarks after the first answer', () => {
  afterEach(cleanup);
  const span = (start: number, end: number) => ({ start, end, kind: 'kisi' as const });
  const middle = Array.from({ length: 8 }, (_, i) => `Orta satır ${i + 1}.`);
  const lines = ['Davacı Ali Veli geldi.', ...middle, 'Bir satır daha.', 'Son satır.', 'Ali söyledi.'];
  const draft = lines.join('\n');

  it('asks only about the paragraphs around an edit, with the names marked elsewhere, and joins the rest', async () => {
    const core = new FakeCore().on('masking_spans', 'defer');
    const hook = renderHook((p: { text: string }) => useLiveMarks(core.invoke, p.text, null, true), { initialProps: { text: draft } });
    await waitFor(() => expect(core.names()).toHaveLength(1));
    await act(async () => core.take('masking_spans').resolve([span(7, 15), span(draft.length - 12, draft.length - 9)]));
    // A word typed in the fourth line: the third to the fifth are asked about.
    const edited = draft.replace('Son satır.', 'Son uzun satır.');
    hook.rerender({ text: edited });
    await waitFor(() => expect(core.names()).toHaveLength(2));
    const from = edited.indexOf('Bir satır');
    expect(core.calls[1].args).toEqual({ text: edited.slice(from), known: ['Ali Veli'] });
    const ali = edited.lastIndexOf('Ali') - from;
    await act(async () => core.take('masking_spans').resolve([span(ali, ali + 3)]));
    await waitFor(() => expect(hook.result.current?.text).toBe(edited));
    expect(hook.result.current?.spans).toEqual([span(7, 15), span(from + ali, from + ali + 3)]);
    // The names found there are the same: the whole draft is asked about only once typing rests.
    expect(core.names()).toHaveLength(2);
  });

  it('a new name in the paragraphs asked about asks about the whole draft at once', async () => {
    const core = new FakeCore().on('masking_spans', 'defer');
    const hook = renderHook((p: { text: string }) => useLiveMarks(core.invoke, p.text, null, true), { initialProps: { text: draft } });
    await waitFor(() => expect(core.names()).toHaveLength(1));
    await act(async () => core.take('masking_spans').resolve([span(7, 15)]));
    const edited = draft.replace('Son satır.', 'Ayşe Kaya satır.');
    hook.rerender({ text: edited });
    await waitFor(() => expect(core.names()).toHaveLength(2));
    const from = edited.indexOf('Bir satır');
    const ayse = edited.indexOf('Ayşe') - from;
    await act(async () => core.take('masking_spans').resolve([span(ayse, ayse + 9)]));
    await waitFor(() => expect(core.names()).toHaveLength(3));
    expect(core.calls[2].args).toEqual({ text: edited });
  });
});

describe('MeasureBudget', () => {
  it('keeps the measures of so many updates, then starts afresh', () => {
    const budget = new MeasureBudget(2);
    const count = () => performance.getEntriesByName(MEASURE_EDIT).length + performance.getEntriesByName(`${MEASURE_CHECK}:frame`).length;
    performance.clearMeasures();
    for (let update = 1; update <= 2; update++) {
      budget.countUpdate();
      performance.measure(MEASURE_EDIT, { start: 0 });
      performance.measure(`${MEASURE_CHECK}:frame`, { start: 0 });
    }
    expect(count()).toBe(4);
    budget.countUpdate();
    expect(count()).toBe(0);
    performance.measure('other', { start: 0 });
    budget.countUpdate();
    budget.countUpdate();
    expect(performance.getEntriesByName('other')).toHaveLength(1);
  });
});
