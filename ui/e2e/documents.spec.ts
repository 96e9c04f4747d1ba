import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { call, createVault, dropFile, expect, shot, test } from './fixtures';

interface Message {
  content: string;
  sentContent: string | null;
}

const NAME = 'Zeynep Arslan';
const work = mkdtempSync(join(tmpdir(), 'orvane-e2e-documents-'));
const exported = join(work, 'karar-maskeli.txt');

test.use({ dialogLines: [exported] });
test.afterAll(() => rmSync(work, { recursive: true, force: true }));

/** A "scanned" court decision: a picture of Turkish text, drawn by ImageMagick. */
function scannedDecision(): string {
  const path = join(work, 'karar.png');
  execFileSync('convert', [
    '-size', '2000x420', 'xc:white', '-font', 'DejaVu-Sans', '-pointsize', '56', '-fill', 'black',
    '-annotate', '+60+140', `Davacı ${NAME} vekili`,
    '-annotate', '+60+300', 'GEREĞİ DÜŞÜNÜLDÜ: davanın kabulüne',
    '-density', '300', '-units', 'PixelsPerInch', path,
  ]);
  return path;
}


test('a scanned decision is attached, read by OCR, previewed masked, sent and exported masked', async ({ page, server }, testInfo) => {
  await page.goto(server.url);
  await createVault(page, null);
  await call(page, 'dictionary_add', { value: NAME, kind: 'kisi' });

  // A dropped file goes through the same preview; "Vazgeç" stores nothing.
  await dropFile(page, 'not.txt', `Müvekkil ${NAME} ile görüşüldü.`);
  const dialog = page.getByRole('dialog', { name: 'Yapay zekâya gönderilecek metin' });
  await expect(dialog).toBeVisible();
  await expect(dialog.getByTestId('masked-text')).toHaveText('Müvekkil [KİŞİ_1] ile görüşüldü.');
  await expect(dialog).toContainText('not.txt · belgenin kendi metninden okundu');
  await dialog.getByRole('button', { name: 'Vazgeç' }).click();
  await expect(dialog).toHaveCount(0);
  expect(await call(page, 'conversation_list')).toEqual([]);

  // The attach button: the browser's file picker, then a progress bar with "İptal".
  const chooser = page.waitForEvent('filechooser');
  await page.getByRole('button', { name: 'Belge ekle' }).click();
  await (await chooser).setFiles(scannedDecision());
  await expect(dialog).toBeVisible({ timeout: 60_000 });
  const plain = dialog.getByTestId('plain-text');
  await expect(plain).toContainText(NAME);
  await expect(plain).toContainText('GEREĞİ DÜŞÜNÜLDÜ');
  // The file's name and how its text was read; a clean scan raises no warning.
  await expect(dialog).toContainText(/karar\.png · taranmış görüntüden OCR ile okundu \(güven %\d+\)/);
  await expect(dialog.locator('.preview-document__warning')).toHaveCount(0);
  const masked = dialog.getByTestId('masked-text');
  await expect(masked).toContainText('Davacı [KİŞİ_1] vekili');
  await expect(masked).not.toContainText(NAME);
  await expect(dialog.locator('.mapping__row').filter({ hasText: '[KİŞİ_1]' })).toContainText(NAME);
  await shot(page, testInfo, 'document-preview.png');
  await dialog.getByRole('button', { name: 'Onayla ve gönder' }).click();
  await expect(dialog).toHaveCount(0);

  // Stored as the message's content, the masked text as what was sent, the file linked.
  const [conversation] = await call<{ id: string; title: string }[]>(page, 'conversation_list');
  expect(conversation.title).toBe('karar.png');
  const messages = await call<Message[]>(page, 'message_list', { conversationId: conversation.id });
  expect(messages).toHaveLength(1);
  expect(messages[0].content).toContain(NAME);
  expect(messages[0].sentContent).toContain('[KİŞİ_1]');
  expect(messages[0].sentContent).not.toContain(NAME);

  // "Maskeli belgeyi kaydet" through the save panel (answered by the dialog script).
  const files = page.getByRole('list', { name: 'Sohbetin belgeleri' });
  await expect(files).toContainText('karar.png');
  await files.getByRole('combobox', { name: 'karar.png kayıt biçimi' }).selectOption('txt');
  await files.getByRole('button', { name: 'Maskeli belgeyi kaydet' }).click();
  await expect.poll(() => {
    try {
      return readFileSync(exported, 'utf8');
    } catch {
      return '';
    }
  }).toBe(messages[0].sentContent);
  await expect(files.getByRole('status')).toHaveText(`Kaydedildi: ${exported}`);
  await shot(page, testInfo, 'document-sent.png');
});
