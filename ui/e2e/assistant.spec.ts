import type { Page } from '@playwright/test';
import type { Conversation, MaskEntry, Message } from '../src/chat/model';
import { startChatServer, type ChatServer } from './chatServer';
import { call, createVault, expect, test } from './fixtures';

const TCKN = '10000000146';
const NAME = 'Zeynep Arslan';
const TEXT = `Müvekkilim ${NAME} (T.C. ${TCKN}) adına ihtarname hazırlayın.`;

async function sendWithPreview(page: Page, text: string): Promise<void> {
  await page.getByRole('textbox', { name: 'Mesaj' }).fill(text);
  await page.getByRole('textbox', { name: 'Mesaj' }).press('Enter');
  const dialog = page.getByRole('dialog', { name: 'Yapay zekâya gönderilecek metin' });
  await expect(dialog).toBeVisible();
  await dialog.getByRole('button', { name: 'Onayla ve gönder' }).click();
  await expect(dialog).toBeHidden();
}

const clipboard = (page: Page) => page.evaluate(() => navigator.clipboard.readText());

async function start(page: Page, url: string): Promise<void> {
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(url).origin });
  await page.goto(url);
  await createVault(page, null);
  // The name is known to the dictionary, so masking finds it wherever it is written.
  await call(page, 'dictionary_add', { value: NAME, kind: 'kisi' });
}

async function conversationState(page: Page): Promise<{ id: string; messages: Message[]; table: MaskEntry[] }> {
  const [conversation] = await call<Conversation[]>(page, 'conversation_list');
  const messages = await call<Message[]>(page, 'message_list', { conversationId: conversation.id });
  const table = await call<MaskEntry[]>(page, 'mapping_table', { conversationId: conversation.id });
  return { id: conversation.id, messages, table };
}

test('by hand: the masked text is copied, a plain copy stays masked, a pasted answer comes back restored', async ({ page, server }) => {
  const assistantCalls: string[] = [];
  page.on('request', (request) => {
    if (new URL(request.url()).pathname.startsWith('/ipc/assistant_send')) assistantCalls.push(request.url());
  });
  await start(page, server.url);

  await page.getByRole('textbox', { name: 'Mesaj' }).fill(TEXT);
  await page.getByRole('textbox', { name: 'Mesaj' }).press('Enter');
  const preview = page.getByRole('dialog', { name: 'Yapay zekâya gönderilecek metin' });
  await expect(preview).toContainText('Doğrudan yapay zekâ bağlantısı kapalı');
  await preview.getByRole('button', { name: 'Onayla ve gönder' }).click();

  // After the send the masked text is on the clipboard, and the page says so.
  await expect(page.locator('.assistant-notice')).toContainText('Maskeli metin panoya kopyalandı');
  const { id, messages, table } = await conversationState(page);
  const sent = messages[0].sentContent!;
  expect(sent).toContain('[KİŞİ_1]');
  expect(sent).toContain('[TCKN_1]');
  expect(await clipboard(page)).toBe(sent);

  // The real text only through its own action.
  await page.getByRole('button', { name: 'Gerçek metni kopyala' }).click();
  await expect.poll(() => clipboard(page)).toBe(TEXT);

  // A plain copy of a selection across the bubble gives the masked form.
  await page.evaluate(() => {
    const bubble = document.querySelector('.msg--user .msg__bubble')!;
    const range = document.createRange();
    range.selectNodeContents(bubble);
    const selection = window.getSelection()!;
    selection.removeAllRanges();
    selection.addRange(range);
    document.execCommand('copy');
  });
  await expect.poll(() => clipboard(page)).toBe(sent);

  // The sent-text dialog copies exactly the stored sent text.
  await page.getByRole('button', { name: 'Gerçek metni kopyala' }).click();
  await expect.poll(() => clipboard(page)).toBe(TEXT);
  await page.getByRole('button', { name: 'Ne gönderildi?' }).click();
  const sentDialog = page.getByRole('dialog', { name: 'Yapay zekâya gönderilen metin' });
  await sentDialog.getByRole('button', { name: 'Maskeli metni kopyala' }).click();
  await expect.poll(() => clipboard(page)).toBe(sent);
  await sentDialog.getByRole('button', { name: 'Kapat' }).click();

  // The answer comes back with its tokens; an unknown one stays as written.
  const reply = 'Sayın [KİŞİ_1] için ihtarname taslağı hazır ([TCKN_1]). [KİŞİ_7] kim?';
  await page.getByRole('button', { name: 'Yapay zekâ yanıtını ekle' }).click();
  const paste = page.getByRole('dialog', { name: 'Yapay zekâ yanıtını ekle' });
  await paste.getByRole('textbox', { name: 'Yapay zekâ yanıtı' }).fill(reply);
  // Ctrl+Enter adds it, as "Yanıtı ekle" does.
  await paste.getByRole('textbox', { name: 'Yapay zekâ yanıtı' }).press('Control+Enter');
  await expect(paste).toBeHidden();

  const answer = page.locator('.msg--assistant');
  await expect(answer.locator('.entity--restored')).toHaveText([NAME, TCKN]);
  await expect(answer.locator('.token-unknown')).toHaveText('[KİŞİ_7]');
  const restored = `Sayın ${NAME} için ihtarname taslağı hazır (${TCKN}). [KİŞİ_7] kim?`;
  await expect(answer.locator('.msg__assistant-text')).toHaveText(restored);
  await answer.getByRole('button', { name: 'Gelen metin' }).click();
  await expect(answer.getByLabel('Gelen metin')).toHaveText(reply);
  await answer.getByRole('button', { name: 'Gerçek değerlerle kopyala' }).click();
  await expect.poll(() => clipboard(page)).toBe(restored);

  const stored = await call<Message[]>(page, 'message_list', { conversationId: id });
  expect(stored[1]).toMatchObject({ role: 'assistant', content: restored, sentContent: reply });
  expect(table.map((e) => e.real)).toEqual(expect.arrayContaining([NAME, TCKN]));
  // Without a connection the page never asks the core to reach an AI service.
  expect(assistantCalls).toEqual([]);
});

test.describe('direct connection', () => {
  let chat: ChatServer;
  test.beforeEach(async () => {
    chat = await startChatServer();
  });
  test.afterEach(async () => {
    await chat.close();
  });

  async function connect(page: Page): Promise<void> {
    await page.getByRole('button', { name: 'Ayarlar' }).click();
    await page.getByRole('button', { name: 'Yapay zekâ bağlantısı' }).click();
    await page.getByLabel('Sunucu adresi').fill(chat.base);
    await page.getByLabel('Model').fill('test-model');
    await page.getByLabel('API anahtarı').fill('sk-e2e-key');
    await page.getByRole('switch', { name: 'Doğrudan bağlantı' }).click();
    await expect(page.getByText('Bağlantı kaydedildi ve açıldı.')).toBeVisible();
    await page.getByRole('button', { name: 'Ayarları kapat' }).click({ position: { x: 8, y: 8 } });
  }

  test('streams the answer from the connected server, restores it, and stops on request', async ({ page, server }) => {
    await start(page, server.url);
    await connect(page);

    chat.push({ pieces: ['Sayın [KİŞ', 'İ_1], ', 'taslak hazır.'] });
    await page.getByRole('textbox', { name: 'Mesaj' }).fill(TEXT);
    await page.getByRole('textbox', { name: 'Mesaj' }).press('Enter');
    const preview = page.getByRole('dialog', { name: 'Yapay zekâya gönderilecek metin' });
    await expect(preview).toContainText(`${new URL(chat.base).host} · test-model`);
    await preview.getByRole('button', { name: 'Onayla ve gönder' }).click();

    const answers = page.locator('.msg--assistant');
    await expect(answers).toHaveCount(1);
    await expect(answers.first().locator('.msg__assistant-text')).toHaveText(`Sayın ${NAME}, taslak hazır.`);
    await expect(answers.first().locator('.entity--restored')).toHaveText(NAME);

    // A second message goes with the history; the answer is stopped after its first piece.
    chat.push({ pieces: ['[KİŞİ_1] için ilk kısım', ' hiç gelmeyecek'], holdAfterFirst: true });
    await sendWithPreview(page, `${NAME} için süre ne zaman doluyor?`);
    const live = page.locator('.msg--live');
    await expect(live.locator('.msg__assistant-text')).toHaveText(`${NAME} için ilk kısım`);
    // "Durdur" sits beside the send button while the answer arrives.
    await page.locator('.composer').getByRole('button', { name: 'Durdur' }).click();
    await chat.clientClosed();
    await expect(live).toBeHidden();
    await expect(answers).toHaveCount(2);
    await expect(answers.nth(1).locator('.msg__assistant-text')).toHaveText(`${NAME} için ilk kısım`);
    await expect(answers.first()).toContainText('Tamamlandı');
    await expect(answers.nth(1)).toContainText('Durduruldu');
    await expect(answers.nth(1).getByRole('button', { name: 'Devam ettir' })).toBeVisible();
    await expect(page.locator('.msg--user').first()).toContainText(`${new URL(chat.base).host}'`);
    await expect(page.locator('.msg--user').first()).toContainText('gönderildi');

    // Byte for byte what the server got: the masked history, never a real value.
    const { messages, table } = await conversationState(page);
    expect(messages.map((m) => m.role)).toEqual(['user', 'assistant', 'user', 'assistant']);
    expect(chat.received).toHaveLength(2);
    const body = (turns: Message[]) =>
      JSON.stringify({
        model: 'test-model',
        messages: turns.map((m) => ({ role: m.role, content: m.sentContent })),
        stream: true,
      });
    expect(chat.received[0].body.toString('utf8')).toBe(body(messages.slice(0, 1)));
    expect(chat.received[1].body.toString('utf8')).toBe(body(messages.slice(0, 3)));
    expect(chat.received[1].headers.authorization).toBe('Bearer sk-e2e-key');
    for (const request of chat.received) {
      for (const entry of table) expect(request.body.toString('utf8')).not.toContain(entry.real);
    }
    expect(messages[3]).toMatchObject({ content: `${NAME} için ilk kısım`, sentContent: '[KİŞİ_1] için ilk kısım' });
  });

  test('a failed send says why and is sent again by "Yeniden gönder", stored once', async ({ page, server }) => {
    await start(page, server.url);
    await connect(page);
    chat.push({ pieces: [], status: 401 });
    await sendWithPreview(page, TEXT);
    const question = page.locator('.msg--user');
    await expect(question).toContainText('Gönderilemedi: Yapay zekâ sunucusu API anahtarını kabul etmedi (401)');
    await expect(page.locator('.msg--assistant')).toHaveCount(0);

    chat.push({ pieces: ['Tamam, ', 'hazırlıyorum.'] });
    await question.getByRole('button', { name: 'Yeniden gönder' }).click();
    await expect(page.locator('.msg--assistant .msg__assistant-text')).toHaveText('Tamam, hazırlıyorum.');
    await expect(question).toContainText('gönderildi');
    await expect(question.getByRole('button', { name: 'Yeniden gönder' })).toHaveCount(0);
    const { messages } = await conversationState(page);
    expect(messages.map((m) => [m.role, m.delivery])).toEqual([
      ['user', 'sent'],
      ['assistant', 'complete'],
    ]);
  });

  test('an answer that rewrites its tokens and their suffixes comes back restored in good Turkish', async ({ page, server }) => {
    await start(page, server.url);
    await connect(page);
    chat.push({
      pieces: [
        "## Özet\n\n**[Kişi_1]**'nin dosyası: \\[KİŞİ\\_1\\]'e tebligat, KISI_1 ve [TCKN_1]'den ",
        'gelen bilgi.\n\n- [KİŞİ 1] ile görüşüldü\n- [KİŞİ_4] bilinmiyor',
      ],
    });
    await sendWithPreview(page, TEXT);
    const answer = page.locator('.msg--assistant');
    await expect(answer.locator('h3')).toHaveText('Özet');
    await expect(answer.locator('strong')).toHaveText(NAME);
    await expect(answer.locator('p').first()).toHaveText(
      `${NAME}'ın dosyası: ${NAME}'a tebligat, ${NAME} ve ${TCKN}'dan gelen bilgi.`,
    );
    await expect(answer.locator('li')).toHaveText([`${NAME} ile görüşüldü`, '[KİŞİ_4] bilinmiyor']);
    await expect(answer.locator('.token-unknown')).toHaveText('[KİŞİ_4]');
    await expect(answer).toContainText('1 belirteç bu sohbette tanınmadı');
    const { messages } = await conversationState(page);
    expect(messages[1].content).toContain(`**${NAME}**'ın dosyası: ${NAME}'a tebligat, ${NAME} ve ${TCKN}'dan`);
  });
});
