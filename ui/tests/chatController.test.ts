import { describe, expect, it } from 'vitest';
import { ChatController } from '../src/chat/controller';
import type { Conversation, MaskEntry, Message } from '../src/chat/model';
import { MESSAGE_PAGE } from '../src/chat/messagePages';
import { FakeCore, flush } from './fakeBridge';

const conv = (id: string, title = id): Conversation => ({ id, title, locality: 'local', updatedAt: '2026-08-10T10:00:00+00:00' });
const msg = (id: string, content = id): Message => ({ id, role: 'user', content, sentContent: null, createdAt: '2026-08-10T10:00:00+00:00' });
const ent = (token: string, real: string): MaskEntry => ({ token, real, kind: 'kisi', kindLabel: 'Kişi' });

// Two conversations, 'a' and 'b', that conversation_delete really removes.
function coreWithTwoToDelete(): FakeCore {
  let list = [conv('a'), conv('b')];
  return new FakeCore()
    .on('conversation_list', () => list)
    .on('message_list', () => [msg('m')])
    .on('mapping_table', () => [])
    .on('conversation_delete', ({ conversationId }) => {
      list = list.filter((c) => c.id !== conversationId);
      return null;
    });
}

function openChat(core: FakeCore): ChatController {
  const chat = new ChatController(core.invoke);
  chat.vaultOpened();
  return chat;
}

describe('reloadList', () => {
  it('opens the first conversation when none is open, and loads it', async () => {
    const core = new FakeCore()
      .on('conversation_list', () => [conv('b'), conv('a')])
      .on('message_list', ({ conversationId }) => [msg(`${conversationId}-1`)])
      .on('mapping_table', () => [ent('[KİŞİ_1]', 'Ali')]);
    const chat = openChat(core);
    await flush();
    expect(chat.get()).toMatchObject({ activeId: 'b', messages: [msg('b-1')], entries: [ent('[KİŞİ_1]', 'Ali')], error: null });
    expect(core.calls.filter((c) => c.command !== 'conversation_list').map((c) => c.args)).toEqual([
      { conversationId: 'b', page: { limit: MESSAGE_PAGE } },
      { conversationId: 'b' },
    ]);
  });

  it('opens nothing for an empty list and keeps an open conversation', async () => {
    const core = new FakeCore().on('conversation_list', () => []);
    const chat = openChat(core);
    await flush();
    expect(chat.get().activeId).toBeNull();
  });

  it('a failure sets the error; a later success clears it', async () => {
    const core = new FakeCore().fail('conversation_list', 'Kasa kilitli. Önce kasayı açın.');
    const chat = openChat(core);
    await flush();
    expect(chat.get().error).toBe('Kasa kilitli. Önce kasayı açın.');
    core.on('conversation_list', () => []);
    await chat.reloadList();
    expect(chat.get().error).toBeNull();
  });
});

describe('selection load rule', () => {
  it('applies messages and entries together, after both answered', async () => {
    const core = new FakeCore().on('conversation_list', () => []).on('message_list', 'defer').on('mapping_table', 'defer');
    const chat = openChat(core);
    await flush();
    chat.select('a');
    core.take('message_list').resolve([msg('m1')]);
    await flush();
    expect(chat.get().messages).toEqual([]);
    core.take('mapping_table').resolve([ent('[KİŞİ_1]', 'Ali')]);
    await flush();
    expect(chat.get()).toMatchObject({ messages: [msg('m1')], entries: [ent('[KİŞİ_1]', 'Ali')] });
  });

  it('drops the answers of a selection that is no longer current', async () => {
    const core = new FakeCore().on('conversation_list', () => []).on('message_list', 'defer').on('mapping_table', 'defer');
    const chat = openChat(core);
    await flush();
    chat.select('a');
    chat.select('b');
    const [msgA, msgB] = [core.take('message_list'), core.take('message_list')];
    const [mapA, mapB] = [core.take('mapping_table'), core.take('mapping_table')];
    msgB.resolve([msg('b1')]);
    mapB.resolve([]);
    await flush();
    msgA.resolve([msg('a1')]);
    mapA.resolve([ent('[KİŞİ_1]', 'Ali')]);
    await flush();
    expect(chat.get()).toMatchObject({ activeId: 'b', messages: [msg('b1')], entries: [] });
  });

  it('drops a stale failure too, and shows a current one without another conversation\'s messages', async () => {
    const core = new FakeCore().on('conversation_list', () => []).on('message_list', 'defer').on('mapping_table', () => []);
    const chat = openChat(core);
    await flush();
    chat.select('a');
    core.take('message_list').resolve([msg('a1')]);
    await flush();
    chat.select('b');
    chat.select('c');
    core.take('message_list').reject('eski hata');
    await flush();
    expect(chat.get().error).toBeNull();
    core.take('message_list').reject('Kayıt bulunamadı.');
    await flush();
    expect(chat.get()).toMatchObject({ activeId: 'c', error: 'Kayıt bulunamadı.', messages: [] });
  });

  it('loads nothing while the vault is closed, and reopens the conversation after unlock', async () => {
    const core = new FakeCore()
      .on('conversation_list', () => [conv('x'), conv('y')])
      .on('message_list', ({ conversationId }) => [msg(`${conversationId}1`)])
      .on('mapping_table', () => []);
    const chat = openChat(core);
    await flush();
    chat.select('y');
    await flush();
    chat.vaultClosed();
    const before = core.calls.length;
    chat.select('x');
    chat.select('y');
    expect(core.calls.length).toBe(before);
    chat.vaultOpened();
    await flush();
    expect(chat.get()).toMatchObject({ activeId: 'y', messages: [msg('y1')] });
  });

  it('startNew empties the pane; messages and entries read empty while nothing is open', async () => {
    const core = new FakeCore()
      .on('conversation_list', () => [conv('a')])
      .on('message_list', () => [msg('a1')])
      .on('mapping_table', () => [ent('[KİŞİ_1]', 'Ali')]);
    const chat = openChat(core);
    await flush();
    chat.startNew();
    expect(chat.get()).toMatchObject({ activeId: null, messages: [], entries: [] });
    chat.update({ entries: [ent('[KİŞİ_1]', 'Ali')] });
    expect(chat.get().entries).toEqual([]);
  });

  it.each([
    ['another conversation', (chat: ChatController) => chat.select('b')],
    ['a new conversation', (chat: ChatController) => chat.startNew()],
  ])('an error shown in one conversation does not follow into %s', async (_name, change) => {
    const chat = openChat(coreWithTwoToDelete());
    await flush();
    chat.update({ error: 'Belge okunamadı.' });
    change(chat);
    expect(chat.get().error).toBeNull();
  });
});

describe('rename and remove', () => {
  it('rename reloads the list; a failure leaves the list alone', async () => {
    let title = 'eski';
    const core = new FakeCore()
      .on('conversation_list', () => [conv('a', title)])
      .on('message_list', () => [])
      .on('mapping_table', () => [])
      .on('conversation_rename', ({ title: t }) => {
        title = String(t);
        return null;
      });
    const chat = openChat(core);
    await flush();
    await chat.rename('a', 'yeni');
    expect(core.calls.find((c) => c.command === 'conversation_rename')?.args).toEqual({ conversationId: 'a', title: 'yeni' });
    expect(chat.get().list[0].title).toBe('yeni');
    core.fail('conversation_rename', 'Kayıt bulunamadı.');
    const lists = core.names().filter((n) => n === 'conversation_list').length;
    await chat.rename('a', 'başka');
    expect(core.names().filter((n) => n === 'conversation_list').length).toBe(lists);
    expect(chat.get()).toMatchObject({ error: 'Kayıt bulunamadı.', list: [conv('a', 'yeni')] });
  });

  it('removing the open conversation leaves none open and opens no other', async () => {
    const core = coreWithTwoToDelete();
    const chat = openChat(core);
    await flush();
    expect(chat.get().activeId).toBe('a');
    await chat.remove('a');
    expect(chat.get()).toMatchObject({ activeId: null, messages: [], entries: [], list: [conv('b')] });
  });

  it('removing another conversation keeps the open one; a failure keeps the list', async () => {
    const core = coreWithTwoToDelete();
    const chat = openChat(core);
    await flush();
    await chat.remove('b');
    expect(chat.get()).toMatchObject({ activeId: 'a', messages: [msg('m')], list: [conv('a')] });
    core.fail('conversation_delete', 'silinemedi');
    await chat.remove('a');
    expect(chat.get()).toMatchObject({ activeId: 'a', list: [conv('a')], error: 'silinemedi' });
  });
});

// A conversation of `count` messages that answers pages as the core does: the newest
// `limit` before the cursor, oldest first.
function pagedCore(count: number): { core: FakeCore; all: Message[] } {
  const all = Array.from({ length: count }, (_, i) => ({ ...msg(`m${String(i).padStart(4, '0')}`), createdAt: `2026-08-10T10:${String(Math.floor(i / 60)).padStart(2, '0')}:${String(i % 60).padStart(2, '0')}+00:00` }));
  const core = new FakeCore()
    .on('conversation_list', () => [conv('a')])
    .on('mapping_table', () => [])
    .on('message_list', ({ page }) => {
      if (!page) return all;
      const end = page.before ? all.findIndex((m) => m.id === page.before!.id) : all.length;
      const start = Math.max(0, end - page.limit);
      return { messages: all.slice(start, end), hasOlder: start > 0, total: all.length };
    });
  return { core, all };
}

describe('message pages', () => {
  it('opens with the newest page and reads older pages before the oldest loaded one', async () => {
    const { core, all } = pagedCore(MESSAGE_PAGE * 2 + 5);
    const chat = openChat(core);
    await flush();
    expect(chat.get()).toMatchObject({ messages: all.slice(-MESSAGE_PAGE), hasOlder: true, total: all.length, loaded: true });
    // Two callers at once read one page.
    await Promise.all([chat.loadOlder(), chat.loadOlder()]);
    expect(chat.get().messages).toEqual(all.slice(-2 * MESSAGE_PAGE));
    const older = core.calls.filter((c) => c.command === 'message_list').map((c) => c.args.page);
    expect(older).toEqual([
      { limit: MESSAGE_PAGE },
      { limit: MESSAGE_PAGE, before: { createdAt: all[5 + MESSAGE_PAGE].createdAt, id: all[5 + MESSAGE_PAGE].id } },
    ]);
    await chat.loadOlder();
    expect(chat.get()).toMatchObject({ messages: all, hasOlder: false });
    // Nothing older: no further question.
    const asked = core.calls.length;
    await chat.loadOlder();
    expect(core.calls.length).toBe(asked);
  });

  it('a search hit loads older pages until its message is there, then asks for it to be shown', async () => {
    const { core, all } = pagedCore(MESSAGE_PAGE * 3);
    const chat = new ChatController(core.invoke);
    chat.vaultOpened();
    chat.select('a', all[7].id);
    await flush();
    await flush();
    expect(chat.get()).toMatchObject({ activeId: 'a', focusId: all[7].id, messages: all, hasOlder: false });
    chat.focused();
    expect(chat.get().focusId).toBeNull();
    // A message that is not in the conversation: every page is read, nothing is focused.
    chat.select('a', 'yok');
    await flush();
    expect(chat.get().focusId).toBeNull();
  });

  it('after a send the newest page is joined onto what was scrolled back to', async () => {
    const { core, all } = pagedCore(MESSAGE_PAGE + 10);
    const chat = openChat(core);
    await flush();
    await chat.loadOlder();
    expect(chat.get().messages).toHaveLength(all.length);
    all.push({ ...msg('yeni'), createdAt: '2026-08-10T11:00:00+00:00' });
    await chat.reloadNewest('a', { entries: [ent('[KİŞİ_1]', 'Ali')] });
    expect(chat.get()).toMatchObject({ messages: all, hasOlder: false, total: all.length, entries: [ent('[KİŞİ_1]', 'Ali')] });
    // For a conversation no longer open, nothing changes.
    chat.startNew();
    await chat.reloadNewest('a');
    expect(chat.get().messages).toEqual([]);
  });
});
