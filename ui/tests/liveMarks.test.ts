import { act, cleanup, renderHook, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { markSegments, useLiveMarks, type Marked } from '../src/composer/liveMarks';
import { FakeCore } from './fakeBridge';

const asked = (text: string, spans: [number, number][]): Marked => ({
  text,
  conversationId: null,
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
