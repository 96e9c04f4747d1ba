import { describe, expect, it } from 'vitest';
import { ChatController } from '../src/chat/controller';
import type { MaskEntry, Message } from '../src/chat/model';
import { Drafts, draftKey } from '../src/composer/drafts';
import { neverMask } from '../src/composer/previewFixes';
import { deriveTitle, SendFlow } from '../src/composer/sendFlow';
import { MaskingSettingsController, type MaskingSettings } from '../src/settings/maskingSettings';
import type { CommandName } from '../src/bridge';
import { FakeCore, flush } from './fakeBridge';

const ali: MaskEntry = { token: '[KİŞİ_1]', real: 'Ali Veli', kind: 'kisi', kindLabel: 'Kişi' };
const ayse: MaskEntry = { token: '[KİŞİ_2]', real: 'Ayşe', kind: 'kisi', kindLabel: 'Kişi' };

describe('deriveTitle', () => {
  const eighty = 'a'.repeat(80);
  it.each([
    ['Kira davası', 'Kira davası'],
    ['  Kira davası  \nikinci satır\nüçüncü', 'Kira davası'],
    ['\n\n  \nikinci satır', 'ikinci satır'],
    ['   ', 'Yeni sohbet'],
    ['x'.repeat(60), 'x'.repeat(60)],
    [eighty, `${'a'.repeat(59)}…`],
    [`${eighty}\nkısa`, `${'a'.repeat(59)}…`],
    // Counted in UTF-16 units: each emoji is two.
    ['😀'.repeat(40), `${'😀'.repeat(29)}\ud83d…`],
  ])('%j → %j', (text, title) => {
    const result = deriveTitle(text);
    expect(result).toBe(title);
    expect(result.length).toBeLessThanOrEqual(60);
  });
});

interface Setup {
  core: FakeCore;
  chat: ChatController;
  masking: MaskingSettingsController;
  flow: SendFlow;
  drafts: Drafts;
  /** Types the text into the open conversation's draft and sends it as the composer does. */
  submit(text: string): Promise<void>;
}

async function setup(settings: Partial<MaskingSettings>, opts: { list?: { id: string; title: string }[]; stored?: Message[]; entries?: MaskEntry[] } = {}): Promise<Setup> {
  const list = (opts.list ?? []).map((c) => ({ ...c, locality: 'local' as const, updatedAt: '2026-12-15T10:00:00+00:00' }));
  const core = new FakeCore()
    .on('masking_settings_get', () => ({ enabled: true, rules: {}, askBeforeSend: true, ...settings }))
    .on('dictionary_list', () => [])
    .on('conversation_list', () => list)
    .on('message_list', () => opts.stored ?? [])
    .on('mapping_table', () => opts.entries ?? [])
    .on('conversation_prefs_get', () => ({ askBeforeSend: true }));
  const chat = new ChatController(core.invoke);
  const masking = new MaskingSettingsController(core.invoke);
  await masking.vaultOpened();
  chat.vaultOpened();
  await flush();
  core.calls.length = 0;
  const drafts = new Drafts();
  const flow = new SendFlow(core.invoke, chat, masking, drafts);
  const submit = (text: string) => {
    drafts.set(draftKey(chat.get().activeId), text);
    return flow.submit();
  };
  return { core, chat, masking, flow, drafts, submit };
}

describe('send decision and preview', () => {
  it('with masking and ask-before-send on, a preview opens with the text as typed; cancel sends nothing', async () => {
    const { core, flow, drafts, submit } = await setup({}, { list: [{ id: 'c1', title: 'Dava' }] });
    core.on('masking_preview', () => ({ masked: 'Müvekkil [KİŞİ_1]', replaced: 1, entries: [ali] }));
    await submit('  Müvekkil Ali Veli\n');
    expect(core.calls).toEqual([
      { command: 'conversation_prefs_get', args: { conversationId: 'c1' } },
      { command: 'masking_preview', args: { request: { conversationId: 'c1', text: 'Müvekkil Ali Veli' } } },
    ]);
    expect(flow.get().preview).toEqual({ plain: '  Müvekkil Ali Veli\n', masked: 'Müvekkil [KİŞİ_1]', entries: [ali], draft: 'c1', dontAsk: false });
    flow.cancel();
    expect(flow.get().preview).toBeNull();
    expect(core.names()).toEqual(['conversation_prefs_get', 'masking_preview']);
    // The draft stays for another try.
    expect(drafts.text('c1')).toBe('  Müvekkil Ali Veli\n');
  });

  it('a preview without a conversation asks with a null id', async () => {
    const { core, submit } = await setup({});
    core.on('masking_preview', () => ({ masked: 'metin', replaced: 0, entries: [] }));
    await submit('metin');
    expect(core.calls[0].args).toEqual({ request: { conversationId: null, text: 'metin' } });
  });

  it('a failed preview opens no dialog and shows the error', async () => {
    const { core, chat, flow, submit } = await setup({});
    core.fail('masking_preview', 'Kasa kilitli. Önce kasayı açın.');
    await submit('metin');
    expect(flow.get().preview).toBeNull();
    expect(chat.get().error).toBe('Kasa kilitli. Önce kasayı açın.');
  });

  it.each([
    ['masking off, ask on', { enabled: false, askBeforeSend: true }, 'message_append'],
    ['masking off, ask off', { enabled: false, askBeforeSend: false }, 'message_append'],
    ['masking on, ask off', { enabled: true, askBeforeSend: false }, 'masking_commit'],
  ])('%s: no preview, sent at once', async (_name, settings, command) => {
    const { core, flow, submit } = await setup(settings, { list: [{ id: 'c1', title: 'Dava' }] });
    core.on('message_append', () => 'm1').on('masking_commit', () => ({ masked: 'x', replaced: 0, entries: [] }));
    await submit('Merhaba');
    expect(core.names()).not.toContain('masking_preview');
    expect(core.names()).toContain(command);
    expect(flow.get().preview).toBeNull();
  });

  it.each([[''], ['   \n\t ']])('white space only (%j) sends nothing and calls nothing', async (text) => {
    for (const settings of [{ enabled: true }, { enabled: false }]) {
      const { core, flow, submit } = await setup(settings);
      await submit(text);
      await flow.send(text, true);
      expect(core.calls).toEqual([]);
    }
  });
});

describe('send', () => {
  it('masked, in a new conversation: creates it with the derived title, commits the trimmed text, opens it', async () => {
    const { core, chat, flow } = await setup({});
    const stored: Message = { id: 'm1', role: 'user', content: 'Ali Veli geldi', sentContent: '[KİŞİ_1] geldi', createdAt: '2026-08-10T10:00:00+00:00' };
    core
      .on('conversation_create', () => 'new-id')
      .on('masking_commit', () => ({ masked: '[KİŞİ_1] geldi', replaced: 1, entries: [ali] }))
      .on('message_list', () => [stored])
      .on('mapping_table', () => [ali])
      .on('conversation_list', () => [{ id: 'new-id', title: 'Ali Veli geldi', locality: 'local', updatedAt: '2026-12-15T10:00:00+00:00' }]);
    const run = flow.send('  Ali Veli geldi\nikinci satır ', true);
    expect(chat.get()).toMatchObject({ sending: true, error: null });
    await run;
    await flush();
    const args = Object.fromEntries(core.calls.map((c) => [c.command, c.args]));
    expect(args.conversation_create).toEqual({ title: 'Ali Veli geldi' });
    expect(args.masking_commit).toEqual({ request: { conversationId: 'new-id', text: 'Ali Veli geldi\nikinci satır' }, requestId: expect.any(String) });
    expect(core.names()).toContain('conversation_list');
    expect(chat.get()).toMatchObject({ activeId: 'new-id', messages: [stored], entries: [ali], sending: false, error: null });
  });

  it('unmasked, in an open conversation: stores the text as content and sent text, keeps the mapping table', async () => {
    const old: Message = { id: 'm0', role: 'user', content: 'Ali Veli', sentContent: '[KİŞİ_1]', createdAt: '2026-08-10T10:00:00+00:00' };
    const { core, chat, flow } = await setup({ enabled: false }, { list: [{ id: 'c1', title: 'Dava' }], stored: [old], entries: [ali] });
    expect(chat.get().entries).toEqual([ali]);
    const plain: Message = { id: 'm1', role: 'user', content: 'Ayşe aradı', sentContent: 'Ayşe aradı', createdAt: '2026-08-10T10:00:00+00:00' };
    core.on('message_append', () => 'm1').on('message_list', () => [old, plain]);
    await flow.send('Ayşe aradı ', false);
    expect(core.calls.find((c) => c.command === 'message_append')!.args).toEqual({
      conversationId: 'c1',
      role: 'user',
      content: 'Ayşe aradı',
      sentContent: 'Ayşe aradı',
      requestId: expect.any(String),
    });
    expect(core.names()).not.toContain('conversation_create');
    expect(chat.get()).toMatchObject({ activeId: 'c1', messages: [old, plain], entries: [ali] });
  });

  it('unmasked, in a conversation this send created: the mapping table is empty', async () => {
    const { core, chat, flow } = await setup({ enabled: false }, { entries: [] });
    core.on('conversation_create', () => 'c9').on('message_append', () => 'm1').on('message_list', () => []).on('mapping_table', 'defer');
    chat.update({ entries: [ayse] });
    await flow.send('not', false);
    expect(chat.get()).toMatchObject({ activeId: 'c9', entries: [] });
  });

  it('masked, in an open conversation: the page shows the whole table the commit answers', async () => {
    const { core, chat, flow } = await setup({}, { list: [{ id: 'c1', title: 'Dava' }], entries: [ali] });
    core.on('masking_commit', () => ({ masked: '[KİŞİ_1] ve [KİŞİ_2]', replaced: 2, entries: [ali, ayse] }));
    await flow.send('Ali Veli ve Ayşe', true);
    expect(chat.get().entries).toEqual([ali, ayse]);
  });

  it('confirm sends the previewed text as typed with the current masking flag', async () => {
    const { core, flow, submit } = await setup({}, { list: [{ id: 'c1', title: 'Dava' }] });
    core.on('masking_preview', () => ({ masked: 'x', replaced: 0, entries: [] })).on('masking_commit', () => ({ masked: 'x', replaced: 0, entries: [] }));
    await submit(' x ');
    await flow.confirm();
    expect(flow.get().preview).toBeNull();
    expect(core.calls.find((c) => c.command === 'masking_commit')!.args).toEqual({ request: { conversationId: 'c1', text: 'x' }, requestId: expect.any(String) });
  });

  it.each<[CommandName, string, string | null]>([
    // A failed create leaves nothing open; a failed commit leaves the new conversation in the
    // vault, empty and not opened; a failed reload comes after it was opened.
    ['conversation_create', 'Veritabanı hatası: disk dolu', null],
    ['masking_commit', 'Veritabanı hatası: kısıt', null],
    ['message_list', 'Kasa kilitli. Önce kasayı açın.', 'c5'],
  ])('a failing %s shows its text and ends the send', async (command, text, activeAfter) => {
    const { core, chat, flow } = await setup({});
    core
      .on('conversation_create', () => 'c5')
      .on('masking_commit', () => ({ masked: 'x', replaced: 0, entries: [] }))
      .on('message_list', () => [])
      .fail(command, text);
    await flow.send('metin', true);
    await flush();
    expect(chat.get()).toMatchObject({ error: text, sending: false, activeId: activeAfter });
  });

  it('the messages answered for a conversation left during the send do not replace those of the one opened since', async () => {
    const before: Message = { id: 'a0', role: 'user', content: 'eski', sentContent: 'eski', createdAt: '2026-08-10T10:00:00+00:00' };
    const { core, chat, flow } = await setup({}, { list: [{ id: 'c1', title: 'Dava' }, { id: 'c2', title: 'Diğer' }], stored: [before] });
    core.on('masking_commit', () => ({ masked: 'metin', replaced: 0, entries: [] })).on('message_list', 'defer');
    const run = flow.send('metin', true);
    await flush();
    const sendList = core.take('message_list');
    chat.select('c2');
    const other: Message = { id: 'b1', role: 'user', content: 'diğer', sentContent: 'diğer', createdAt: '2026-08-10T10:00:00+00:00' };
    core.take('message_list').resolve([other]);
    await flush();
    sendList.resolve([before, { id: 'a1', role: 'user', content: 'metin', sentContent: 'metin', createdAt: '2026-08-10T10:00:00+00:00' }]);
    await run;
    expect(chat.get()).toMatchObject({ activeId: 'c2', messages: [other] });
  });
});

describe('"Bu sohbette bir daha sorma"', () => {
  // The box counts only for a confirmed send, and only for that conversation.
  it.each([
    ['ticked then cancelled', ['tick', 'cancel'], []],
    ['ticked then unticked, confirmed', ['tick', 'untick', 'confirm'], []],
    ['ticked, confirmed', ['tick', 'confirm'], [{ conversationId: 'c1', askBeforeSend: false }]],
  ])('%s', async (_name, steps, stored) => {
    const { core, flow, submit } = await setup({}, { list: [{ id: 'c1', title: 'Dava' }] });
    core
      .on('masking_preview', () => ({ masked: 'metin', replaced: 0, entries: [] }))
      .on('masking_commit', () => ({ masked: 'metin', replaced: 0, entries: [] }))
      .on('conversation_prefs_set', () => null);
    await submit('metin');
    for (const step of steps) {
      if (step === 'tick') flow.setDontAsk(true);
      if (step === 'untick') flow.setDontAsk(false);
      if (step === 'cancel') flow.cancel();
      if (step === 'confirm') await flow.confirm();
    }
    expect(core.calls.filter((c) => c.command === 'conversation_prefs_set').map((c) => c.args)).toEqual(stored);
    // The vault-wide switch is never touched.
    expect(core.names()).not.toContain('masking_settings_set');
  });

  it('a failed save still sends the message, shows the error, and the next send asks again', async () => {
    const { core, chat, flow, drafts, submit } = await setup({}, { list: [{ id: 'c1', title: 'Dava' }] });
    core
      .on('masking_preview', () => ({ masked: 'metin', replaced: 0, entries: [] }))
      .on('masking_commit', () => ({ masked: 'metin', replaced: 0, entries: [] }))
      .fail('conversation_prefs_set', 'Veritabanı hatası: disk dolu');
    await submit('metin');
    flow.setDontAsk(true);
    await flow.confirm();
    expect(core.names()).toContain('masking_commit');
    expect(chat.get().error).toBe('Veritabanı hatası: disk dolu');
    expect(drafts.text('c1')).toBe('');
    await submit('ikinci');
    expect(flow.get().preview?.plain).toBe('ikinci');
  });

  it('a conversation that does not ask sends at once; one whose setting cannot be read asks', async () => {
    const { core, flow, submit } = await setup({}, { list: [{ id: 'c1', title: 'Dava' }] });
    core
      .on('conversation_prefs_get', () => ({ askBeforeSend: false }))
      .on('masking_commit', () => ({ masked: 'x', replaced: 0, entries: [] }))
      .on('masking_preview', () => ({ masked: 'x', replaced: 0, entries: [] }));
    await submit('x');
    expect(core.names()).toContain('masking_commit');
    expect(flow.get().preview).toBeNull();
    core.fail('conversation_prefs_get', 'Kasa kilitli. Önce kasayı açın.');
    await submit('y');
    expect(flow.get().preview?.plain).toBe('y');
  });

  it('a failed send puts the draft back unless something new was typed', async () => {
    const { core, flow, drafts, submit } = await setup({ askBeforeSend: false }, { list: [{ id: 'c1', title: 'Dava' }] });
    core.on('masking_commit', 'defer');
    const first = submit('birinci');
    await flush();
    expect(drafts.text('c1')).toBe('');
    core.take('masking_commit').reject('Veritabanı hatası: disk dolu');
    await first;
    expect(drafts.text('c1')).toBe('birinci');
    const second = flow.submit();
    await flush();
    drafts.set('c1', 'yeni yazı');
    core.take('masking_commit').reject('Veritabanı hatası: disk dolu');
    await second;
    expect(drafts.text('c1')).toBe('yeni yazı');
  });
});

describe('corrections in the preview', () => {
  it('"never mask" takes the value out of the dictionary, adds the exception, then asks again, in that order', async () => {
    const { core, masking, flow, submit } = await setup({}, { list: [{ id: 'c1', title: 'Dava' }] });
    core
      .on('masking_preview', () => ({ masked: 'Müvekkil [KİŞİ_1]', replaced: 1, entries: [ali] }))
      .on('dictionary_add', () => null)
      .on('dictionary_list', () => [{ value: 'ALİ VELİ', kind: 'kisi' }])
      .on('dictionary_remove', () => null)
      .on('masking_exceptions_add', () => null)
      .on('masking_exceptions_list', () => ['Ali Veli']);
    await masking.addParty('ALİ VELİ', 'kisi');
    await submit('Müvekkil Ali Veli');
    core.calls.length = 0;
    core.on('masking_preview', () => ({ masked: 'Müvekkil Ali Veli', replaced: 0, entries: [] }));
    flow.setDontAsk(true);
    await neverMask(masking, flow, 'Ali Veli');
    expect(core.calls.map((c) => c.command)).toEqual([
      'dictionary_remove',
      'dictionary_list',
      'masking_exceptions_add',
      'masking_exceptions_list',
      'masking_preview',
    ]);
    expect(core.calls[0].args).toEqual({ value: 'ALİ VELİ' });
    // The new answer replaces the columns; the box keeps its state.
    expect(flow.get().preview).toMatchObject({ masked: 'Müvekkil Ali Veli', entries: [], dontAsk: true, draft: 'c1' });
  });

  it('a preview closed while it is asked for again stays closed', async () => {
    const { core, flow, submit } = await setup({}, { list: [{ id: 'c1', title: 'Dava' }] });
    core.on('masking_preview', () => ({ masked: 'Müvekkil [KİŞİ_1]', replaced: 1, entries: [ali] }));
    await submit('Müvekkil Ali Veli');
    core.on('masking_preview', 'defer');
    const refreshing = flow.refreshPreview();
    flow.cancel();
    core.take('masking_preview').resolve({ masked: 'Müvekkil Ali Veli', replaced: 0, entries: [] });
    await refreshing;
    expect(flow.get().preview).toBeNull();
  });
});
