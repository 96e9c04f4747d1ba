import { describe, expect, it } from 'vitest';
import { AssistantController } from '../src/assistant/controller';
import { h, render } from 'preact';
import { completePart, replySegments, restoreText } from '../src/assistant/reply';
import { ReplyMarkdown } from '../src/assistant/ReplyMarkdown';
import { reinflect } from '../src/assistant/suffixes';
import { maskedText } from '../src/assistant/selection';
import { ChatController } from '../src/chat/controller';
import type { MaskEntry } from '../src/chat/model';
import { FakeCore, flush } from './fakeBridge';

const ali: MaskEntry = { token: '[KİŞİ_1]', real: 'Ali Veli', kind: 'kisi', kindLabel: 'KİŞİ ADI' };
const tckn: MaskEntry = { token: '[TCKN_1]', real: '10000000146', kind: 'tckn', kindLabel: 'T.C. KİMLİK NO' };

describe('replySegments', () => {
  it('restores known tokens, keeps unknown ones marked and the rest as text', () => {
    expect(replySegments("Sayın [KİŞİ_1]'in ([TCKN_1]) dosyası; [KİŞİ_9] yok, [MADDE_1] değil.", [ali, tckn])).toEqual([
      { type: 'text', value: 'Sayın ' },
      { type: 'entity', value: 'Ali Veli', token: '[KİŞİ_1]' },
      { type: 'text', value: "'nin (" },
      { type: 'entity', value: '10000000146', token: '[TCKN_1]' },
      { type: 'text', value: ') dosyası; ' },
      { type: 'unknown', token: '[KİŞİ_9]' },
      { type: 'text', value: ' yok, [MADDE_1] değil.' },
    ]);
    expect(restoreText('[KİŞİ_1] ve [KİŞİ_2]', [ali])).toBe('Ali Veli ve [KİŞİ_2]');
    expect(replySegments('', [ali])).toEqual([]);
  });

  // The forms models write a token in; the last rows are not ours or not tokens.
  it.each([
    ['[Kişi_1] geldi', 'Ali Veli geldi'],
    ['[KİŞİ 1] geldi', 'Ali Veli geldi'],
    ['KİŞİ_1 geldi', 'Ali Veli geldi'],
    ['[KISI_1] geldi', 'Ali Veli geldi'],
    ['\\[KİŞİ\\_1\\] geldi', 'Ali Veli geldi'],
    ['**[KİŞİ_1]** geldi', '**Ali Veli** geldi'],
    ["[KİŞİ_1]'ın dosyası, [TCKN_1]'den", "Ali Veli'nin dosyası, 10000000146'dan"],
    ["**[KİŞİ_1]**’ye", '**Ali Veli**’ye'],
    ['KİŞİ_12, KİŞİ_1a, Madde 1, [KİŞİ_1', 'KİŞİ_12, KİŞİ_1a, Madde 1, [KİŞİ_1'],
  ])('%j restores to %j', (answer, restored) => {
    expect(restoreText(answer, [ali, tckn])).toBe(restored);
  });

  it('restores a form only when it names one value of this conversation', () => {
    const other: MaskEntry = { token: '[KISI_1]', real: 'Ayşe Kaya', kind: 'kisi', kindLabel: 'KİŞİ ADI' };
    expect(replySegments('[KİŞİ_1] [KISI_1] [Kişi_1]', [ali, other])).toEqual([
      { type: 'entity', value: 'Ali Veli', token: '[KİŞİ_1]' },
      { type: 'text', value: ' ' },
      { type: 'entity', value: 'Ayşe Kaya', token: '[KISI_1]' },
      { type: 'text', value: ' ' },
      { type: 'unknown', token: '[Kişi_1]' },
    ]);
    expect(replySegments('[KİŞİ_1]', [])).toEqual([{ type: 'unknown', token: '[KİŞİ_1]' }]);
  });

  it.each([
    ['Sayın [KİŞ', 'Sayın '],
    ['Sayın [KİŞİ_', 'Sayın '],
    ['Sayın [KİŞİ_1', 'Sayın '],
    ['Sayın [KİŞİ 1', 'Sayın '],
    ['Sayın \\[KİŞİ\\_1', 'Sayın '],
    ['Sayın KİŞİ_1', 'Sayın '],
    ["Sayın [KİŞİ_1]'n", 'Sayın '],
    ['Sayın [KİŞİ_1] ', 'Sayın [KİŞİ_1] '],
    ['liste [1, 2', 'liste [1, 2'],
    ['[', ''],
    ['düz metin', 'düz metin'],
  ])('while streaming %j shows %j', (received, shown) => {
    expect(completePart(received)).toBe(shown);
  });
});

describe('reinflect', () => {
  // The core's table test holds every case; these are the rules' corners on the page.
  it.each([
    ['Hasan Çelik', 'nın', 'in'],
    ['Ayşe', 'ın', 'nin'],
    ['Ahmet', 'ye', 'e'],
    ['Kaya', 'e', 'ya'],
    ['İstanbul', 'de', 'da'],
    ['Erdoğan', 'den', 'dan'],
    ['10000000146', 'den', 'dan'],
    ['Hasan Çelik', 'yle', 'le'],
    ['Kaya', 'lerinden', 'larından'],
    ['İstanbul', 'deki', 'daki'],
    ['Hasan Çelik', 'NIN', 'İN'],
    ['Ahmet', 'de', 'te'],
  ])('%s + %s → %s', (value, suffix, spelled) => {
    expect(reinflect(value, suffix)).toBe(spelled);
  });
});

describe('ReplyMarkdown', () => {
  function draw(answer: string, entries: MaskEntry[] = [ali]): HTMLElement {
    const root = document.createElement('div');
    render(h(ReplyMarkdown, { segments: replySegments(answer, entries) }), root);
    return root;
  }

  it('shows headings, emphasis and lists formatted, with restored values marked', () => {
    const root = draw('## Özet\n\n**[KİŞİ_1]**\'nın talepleri:\n\n1. tahliye\n2. alacak\n\n- \\[KİŞİ\\_1\\]');
    expect(root.querySelector('h3')?.textContent).toBe('Özet');
    expect(root.querySelector('strong [data-token="[KİŞİ_1]"]')?.textContent).toBe('Ali Veli');
    expect(root.querySelector('p')?.textContent).toBe("Ali Veli'nin talepleri:");
    expect([...root.querySelectorAll('ol li')].map((li) => li.textContent)).toEqual(['tahliye', 'alacak']);
    expect(root.querySelector('ul li .entity--restored')?.textContent).toBe('Ali Veli');
  });

  it('never makes markup, links or images from an answer', () => {
    const root = draw('<img src=x onerror="alert(1)"> [tıkla](https://kotu.example) ![resim](https://iz.example/a.png) <b>kalın</b>');
    expect(root.querySelector('img, a, b, script')).toBeNull();
    expect(root.textContent).toContain('<img src=x onerror="alert(1)">');
    expect(root.querySelector('.reply-md__link')?.getAttribute('title')).toBe('https://kotu.example');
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

  it('copies a restored value of an answer as the screen shows it', () => {
    const root = list(
      '<div class="msg"><div class="msg__bubble">Ben <span data-token="[KİŞİ_1]">Ali Veli</span></div></div>' +
        '<div class="msg msg--assistant"><p><span class="entity entity--restored" data-token="[KİŞİ_1]">Ali Veli</span>\'nin dosyası</p></div>',
    );
    const answer = document.createRange();
    answer.selectNodeContents(root.querySelector('.msg--assistant')!);
    expect(maskedText(root, answer)).toBeNull();
    const both = document.createRange();
    both.selectNodeContents(root);
    expect(maskedText(root, both)).toBe("Ben [KİŞİ_1]\n\nAli Veli'nin dosyası");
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
      {
        command: 'message_append',
        args: { conversationId: 'c1', role: 'assistant', content: 'Sayın Ali Veli', sentContent: 'Sayın [KİŞİ_1]', requestId: expect.any(String) },
      },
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
    // The core stored the failure on the messages: their footers say it, not the strip.
    expect(chat.get().error).toBeNull();
    expect(core.calls.find((c) => c.command === 'assistant_send')!.args).toEqual({ conversationId: 'c1', requestId: expect.any(String) });
  });

  it('asks again and to continue with the mode the footer chose', async () => {
    const { core, assistant } = setup();
    core.on('assistant_connection_get', () => ({ enabled: true, baseUrl: 'https://ai.example/v1', model: 'm', hasKey: true, destination: 'ai.example · m' }));
    core.on('assistant_send', () => ({ streamId: 's1', destination: 'ai.example · m' }));
    core.on('assistant_stream_next', () => ({ version: 1, received: '', receivedBytes: 0, done: true, stopped: false, error: null, messageId: null }));
    await assistant.vaultOpened();
    await assistant.ask('c1', 'again');
    await assistant.ask('c1', 'continue');
    expect(core.calls.filter((c) => c.command === 'assistant_send').map((c) => c.args.mode)).toEqual(['again', 'continue']);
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
