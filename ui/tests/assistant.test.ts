import { describe, expect, it } from 'vitest';
import { AssistantController } from '../src/assistant/controller';
import { completePart, replySegments, restoreText } from '../src/assistant/reply';
import { maskedText } from '../src/assistant/selection';
import { ChatController } from '../src/chat/controller';
import type { MaskEntry } from '../src/chat/model';
import { FakeCore, flush } from './fakeBridge';

const ali: MaskEntry = { token: '[KİŞİ_1]', real: 'Ali Veli', kind: 'kisi', kindLabel: 'KİŞİ ADI' };
const tckn: MaskEntry = { token: '[TCKN_1]', real: '10000000146', kind: 'tckn', kindLabel: 'T.C. KİMLİK NO' };

describe('replySegments', () => {
  it('restores known tokens, keeps unknown ones marked and the rest as text', () => {
    expect(replySegments("Sayın [KİŞİ_1]'in ([TCKN_1]) dosyası; [KİŞİ_9] yok, [kişi_1] değil.", [ali, tckn])).toEqual([
      { type: 'text', value: 'Sayın ' },
      { type: 'entity', value: 'Ali Veli', token: '[KİŞİ_1]' },
      { type: 'text', value: "'in (" },
      { type: 'entity', value: '10000000146', token: '[TCKN_1]' },
      { type: 'text', value: ') dosyası; ' },
      { type: 'unknown', token: '[KİŞİ_9]' },
      { type: 'text', value: ' yok, [kişi_1] değil.' },
    ]);
    expect(restoreText('[KİŞİ_1] ve [KİŞİ_2]', [ali])).toBe('Ali Veli ve [KİŞİ_2]');
    expect(replySegments('', [ali])).toEqual([]);
  });

  it.each([
    ['Sayın [KİŞ', 'Sayın '],
    ['Sayın [KİŞİ_', 'Sayın '],
    ['Sayın [KİŞİ_1', 'Sayın '],
    ['Sayın [KİŞİ_1]', 'Sayın [KİŞİ_1]'],
    ['liste [1, 2', 'liste [1, 2'],
    ['[', ''],
    ['düz metin', 'düz metin'],
  ])('while streaming %j shows %j', (received, shown) => {
    expect(completePart(received)).toBe(shown);
  });
});

describe('maskedText', () => {
  function list(html: string): HTMLElement {
    const root = document.createElement('div');
    root.innerHTML = html;
    document.body.replaceChildren(root);
    return root;
  }

  it('copies each marked value as its token, also when only part of it is selected', () => {
    const root = list(
      '<div class="msg"><div class="msg__bubble">Müvekkil <span data-token="[KİŞİ_1]">Ali Veli</span> geldi.</div></div>',
    );
    const bubble = root.querySelector('.msg__bubble')!;
    const range = document.createRange();
    range.setStart(bubble.firstChild!, 3); // "ekkil "
    range.setEnd(bubble.querySelector('span')!.firstChild!, 3); // "Ali"
    expect(maskedText(root, range)).toBe('ekkil [KİŞİ_1]');

    const whole = document.createRange();
    whole.selectNodeContents(bubble);
    expect(maskedText(root, whole)).toBe('Müvekkil [KİŞİ_1] geldi.');
  });

  it('leaves a selection without marked values to the browser', () => {
    const root = list('<div class="msg"><div class="msg__bubble">Düz metin</div></div>');
    const range = document.createRange();
    range.selectNodeContents(root);
    expect(maskedText(root, range)).toBeNull();
  });
});

function setup() {
  const core = new FakeCore()
    .on('conversation_list', () => [])
    .on('message_list', () => [{ id: 'm1', role: 'user', content: 'x', sentContent: 'x', createdAt: '2026-12-15T10:00:00+00:00' }])
    .on('mapping_table', () => []);
  const chat = new ChatController(core.invoke);
  const assistant = new AssistantController(core.invoke, chat);
  return { core, chat, assistant };
}

describe('AssistantController', () => {
  it('stores a pasted answer with its tokens restored by the core and the text as received', async () => {
    const { core, assistant } = setup();
    core.on('masking_unmask', () => 'Sayın Ali Veli').on('message_append', () => 'a1');
    await assistant.vaultOpened().catch(() => undefined);
    expect(await assistant.addReply('c1', 'Sayın [KİŞİ_1]')).toBe(true);
    const calls = core.calls.filter((c) => c.command === 'masking_unmask' || c.command === 'message_append');
    expect(calls).toEqual([
      { command: 'masking_unmask', args: { conversationId: 'c1', text: 'Sayın [KİŞİ_1]' } },
      { command: 'message_append', args: { conversationId: 'c1', role: 'assistant', content: 'Sayın Ali Veli', sentContent: 'Sayın [KİŞİ_1]' } },
    ]);
    expect(await assistant.addReply('c1', '   ')).toBe(false);
  });

  it('with a connection, a send goes to the service and the answer is followed to its end', async () => {
    const { core, chat, assistant } = setup();
    core.on('assistant_connection_get', () => ({ enabled: true, baseUrl: 'https://ai.example/v1', model: 'm', hasKey: true, destination: 'ai.example · m' }));
    core.on('assistant_send', () => ({ streamId: 's1', destination: 'ai.example · m' }));
    core.on('assistant_stream_next', 'defer');
    await assistant.vaultOpened();
    const asking = assistant.afterSend('c1', '[KİŞİ_1] için', true);
    await flush();
    core.take('assistant_stream_next').resolve({ version: 1, received: 'Say', receivedBytes: 3, done: false, stopped: false, error: null, messageId: null });
    await flush();
    expect(assistant.get().live?.received).toBe('Say');
    // Only what is new comes: "ın" is three bytes.
    core.take('assistant_stream_next').resolve({ version: 2, received: 'ın', receivedBytes: 6, done: false, stopped: false, error: null, messageId: null });
    await flush();
    expect(assistant.get().live?.received).toBe('Sayın');
    core.take('assistant_stream_next').resolve({ version: 3, received: '', receivedBytes: 6, done: true, stopped: false, error: '401 hatası', messageId: null });
    await asking;
    expect(core.calls.filter((c) => c.command === 'assistant_stream_next').map((c) => c.args)).toEqual([
      { streamId: 's1', after: 0, from: 0 },
      { streamId: 's1', after: 1, from: 3 },
      { streamId: 's1', after: 2, from: 6 },
    ]);
    expect(assistant.get().live).toBeNull();
    expect(chat.get().error).toBe('401 hatası');
  });

  it('without a connection, a refused start shows its error and nothing streams', async () => {
    const { core, chat, assistant } = setup();
    core.on('assistant_connection_get', () => ({ enabled: false, baseUrl: '', model: '', hasKey: false, destination: null }));
    await assistant.vaultOpened();
    core.fail('assistant_send', 'Yapay zekâ bağlantısı kurulmamış.');
    await assistant.ask('c1');
    expect(chat.get().error).toBe('Yapay zekâ bağlantısı kurulmamış.');
    expect(assistant.get().live).toBeNull();
  });
});
