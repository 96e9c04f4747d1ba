import { describe, expect, it } from 'vitest';
import { asPage, cursorBefore, joinNewest, prependOlder } from '../src/chat/messagePages';
import type { Message } from '../src/chat/model';

const msg = (id: string): Message => ({ id, role: 'user', content: id, sentContent: null, createdAt: `2026-08-10T10:00:0${id.length}+00:00` });
const ids = (messages: readonly Message[]) => messages.map((m) => m.id);

describe('joining pages', () => {
  it.each([
    { what: 'overlap keeps the older held ones', held: ['a', 'b', 'c'], page: ['b', 'c', 'd'], heldHasOlder: true, want: ['a', 'b', 'c', 'd'], hasOlder: true },
    { what: 'no overlap: the page replaces', held: ['a', 'b'], page: ['x', 'y'], heldHasOlder: false, want: ['x', 'y'], hasOlder: true },
    { what: 'nothing held', held: [], page: ['a'], heldHasOlder: false, want: ['a'], hasOlder: true },
    { what: 'an empty page', held: ['a'], page: [], heldHasOlder: true, want: [], hasOlder: true },
  ])('joinNewest: $what', ({ held, page, heldHasOlder, want, hasOlder }) => {
    const joined = joinNewest(held.map(msg), heldHasOlder, { messages: page.map(msg), hasOlder: true, total: 9 });
    expect(ids(joined.messages)).toEqual(want);
    expect(joined.hasOlder).toBe(hasOlder);
  });

  it('prependOlder puts older ones first and never repeats one', () => {
    expect(ids(prependOlder([msg('c'), msg('d')], [msg('a'), msg('b'), msg('c')]))).toEqual(['a', 'b', 'c', 'd']);
  });

  it('a plain list is a whole page; the cursor is the oldest held message', () => {
    expect(asPage([msg('a')])).toEqual({ messages: [msg('a')], hasOlder: false, total: 1 });
    expect(cursorBefore([msg('ab'), msg('c')])).toEqual({ createdAt: msg('ab').createdAt, id: 'ab' });
    expect(cursorBefore([])).toBeNull();
  });
});
