import { describe, expect, it } from 'vitest';
import { ChatController } from '../src/chat/controller';
import type { Conversation, MaskEntry, Message } from '../src/chat/model';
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
      { conversationId: 'b' },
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

  it('drops a stale failure too, but shows a current one and keeps the old messages', async () => {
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
    expect(chat.get()).toMatchObject({ activeId: 'c', error: 'Kayıt bulunamadı.', messages: [msg('a1')] });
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
