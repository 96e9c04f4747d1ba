import type { Page } from '@playwright/test';
import { call, createVault, expect, test } from './fixtures';

interface Message {
  id: string;
  role: string;
  content: string;
  sentContent: string | null;
}
interface Conversation {
  id: string;
  title: string;
}
interface MaskEntry {
  token: string;
  real: string;
  kind: string;
}

// A valid T.C. kimlik number (both check digits hold) and a name the dictionary will know.
const TCKN = '10000000146';
const NAME = 'Zeynep Arslan';
const FIRST_LINE = `Müvekkilim ${NAME} (T.C. ${TCKN}) adına dilekçe hazırlayın.`;
const TEXT = `${FIRST_LINE}\nİkinci satır başlığa girmez.`;
// The first line is 69 characters long: the new conversation's title is its first 59 and "…".
const TITLE = `${FIRST_LINE.slice(0, 59)}…`;

async function addPartyInSettings(page: Page, name: string): Promise<void> {
  await page.getByRole('button', { name: 'Ayarlar' }).click();
  await page.getByRole('button', { name: '+ Ad ekle' }).click();
  await page.getByRole('textbox', { name: 'Sözlüğe eklenecek ad' }).fill(name);
  await page.getByRole('textbox', { name: 'Sözlüğe eklenecek ad' }).press('Enter');
  await expect(page.locator('.party-chip', { hasText: name })).toBeVisible();
  await page.getByRole('button', { name: 'Ayarları kapat' }).click({ position: { x: 8, y: 8 } });
}

function composer(page: Page) {
  return page.getByRole('textbox', { name: 'Mesaj' });
}

test('masked send with preview: cancel sends nothing, confirm stores the masked text and the table', async ({ page, server }, testInfo) => {
  await page.goto(server.url);
  await createVault(page, null);
  await addPartyInSettings(page, NAME);

  await composer(page).fill(TEXT);
  await composer(page).press('Enter');
  const dialog = page.getByRole('dialog', { name: 'Yapay zekâya gönderilecek metin' });
  await expect(dialog).toBeVisible();
  const masked = dialog.getByTestId('masked-text');
  await expect(masked).toContainText('[KİŞİ_1]');
  await expect(masked).toContainText('[TCKN_1]');
  await expect(masked).not.toContainText(NAME);
  await expect(masked).not.toContainText(TCKN);
  await expect(dialog.getByTestId('plain-text')).toHaveText(TEXT);
  await expect(dialog.locator('.sent-dialog__entity')).toHaveText([NAME, TCKN]);
  const rows = dialog.locator('.mapping__row');
  await expect(rows).toHaveCount(2);
  await expect(rows.filter({ hasText: '[KİŞİ_1]' })).toContainText(NAME);
  await expect(rows.filter({ hasText: '[TCKN_1]' })).toContainText(TCKN);
  await expect(dialog.getByText('2 kayıt')).toBeVisible();
  await page.screenshot({ path: testInfo.outputPath('preview-dialog.png') });

  // Cancelling keeps the draft, with the focus back in the field.
  await dialog.getByRole('button', { name: 'Vazgeç' }).click();
  await expect(dialog).toHaveCount(0);
  await expect(composer(page)).toHaveValue(TEXT);
  await expect(composer(page)).toBeFocused();
  expect(await call<Conversation[]>(page, 'conversation_list')).toEqual([]);

  // Escape cancels too.
  await page.getByRole('button', { name: 'Gönder' }).click();
  await expect(dialog).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(dialog).toHaveCount(0);
  await expect(composer(page)).toHaveValue(TEXT);
  expect(await call<Conversation[]>(page, 'conversation_list')).toEqual([]);

  await composer(page).press('Enter');
  await dialog.getByRole('button', { name: 'Onayla ve gönder' }).click();
  await expect(dialog).toHaveCount(0);
  await expect(composer(page)).toHaveValue('');
  await expect(page.getByText('2 kişisel veri maskelendi')).toBeVisible();
  await expect(page.locator('.msg__bubble .entity')).toHaveText([NAME, TCKN]);
  await expect(page.locator('.pane__title')).toHaveText(TITLE);

  const [conversation] = await call<Conversation[]>(page, 'conversation_list');
  expect(FIRST_LINE).toHaveLength(69);
  expect(conversation.title).toBe(TITLE);
  const messages = await call<Message[]>(page, 'message_list', { conversationId: conversation.id });
  expect(messages).toHaveLength(1);
  expect(messages[0].content).toBe(TEXT);
  expect(messages[0].sentContent).toBe(TEXT.replace(NAME, '[KİŞİ_1]').replace(TCKN, '[TCKN_1]'));
  const table = await call<MaskEntry[]>(page, 'mapping_table', { conversationId: conversation.id });
  expect(table.map((e) => [e.token, e.real])).toEqual([
    ['[KİŞİ_1]', NAME],
    ['[TCKN_1]', TCKN],
  ]);

  await page.getByRole('button', { name: 'Ne gönderildi?' }).click();
  const sent = page.getByRole('dialog', { name: 'Yapay zekâya gönderilen metin' });
  await expect(sent.getByTestId('masked-text')).toHaveText(messages[0].sentContent!);
  await expect(sent.locator('.mapping__row')).toHaveCount(2);
  await page.screenshot({ path: testInfo.outputPath('sent-text-dialog.png') });
  await sent.getByRole('button', { name: 'Kapat' }).click();
  await expect(sent).toHaveCount(0);
});

test('masking off sends without a preview; older masked messages keep their marks', async ({ page, server }, testInfo) => {
  await page.goto(server.url);
  await createVault(page, null);
  await call(page, 'dictionary_add', { value: NAME, kind: 'kisi' });
  const conversationId = await call<string>(page, 'conversation_create', { title: 'Kira' });
  await call(page, 'masking_commit', { request: { conversationId, text: `${NAME} kirayı ödedi.` } });
  await page.reload();
  await expect(page.getByText('1 kişisel veri maskelendi')).toBeVisible();

  await page.getByRole('switch', { name: 'Maskeleme açık' }).click();
  await page.getByRole('dialog', { name: 'Maskeleme kapatılsın mı?' }).getByRole('button', { name: 'Maskelemeyi kapat' }).click();
  await expect(page.getByRole('switch', { name: 'Maskeleme kapalı' })).toHaveAttribute('aria-checked', 'false');
  await expect(page.getByText('Maskeleme kapalı — gerçek adlar ve kimlik bilgileri sunucuya olduğu gibi gider.')).toBeVisible();
  expect((await call<{ enabled: boolean }>(page, 'masking_settings_get')).enabled).toBe(false);

  const plain = `Maskesiz not: ${NAME} ${TCKN}`;
  await composer(page).fill(plain);
  await composer(page).press('Enter');
  await expect(page.getByText('Maskelemeden saklandı')).toBeVisible();
  await expect(page.getByRole('dialog')).toHaveCount(0);
  await expect(page.getByText('1 kişisel veri maskelendi')).toBeVisible();
  const messages = await call<Message[]>(page, 'message_list', { conversationId });
  expect(messages.at(-1)).toMatchObject({ content: plain, sentContent: plain });
  await page.screenshot({ path: testInfo.outputPath('unmasked-send.png') });
  // It carries a warning mark, and its dialog says it left unmasked and what it holds.
  await expect(page.locator('.msg__footer--unmasked')).toHaveText(/Maskelemeden saklandı/);
  await page.locator('.msg__footer--unmasked').getByRole('button', { name: 'Ne gönderildi?' }).click();
  const unmasked = page.getByRole('dialog', { name: 'Yapay zekâya gönderilen metin' });
  await expect(unmasked.getByText('Bu mesaj maskelenmeden saklandı: gönderilirse yazdığınız metin sunucuya olduğu gibi gider.')).toBeVisible();
  // Its text was not masked: there is no masked text to copy.
  await expect(unmasked.getByRole('button', { name: 'Maskeli metni kopyala' })).toHaveCount(0);
  await expect(unmasked.getByTestId('unmasked-count')).toHaveText('Algılayıcı bu metinde 2 kişisel veri buluyor.');
  await expect(unmasked.getByText('Bu metinde maskelenecek bir değer bulunmadı', { exact: false })).toHaveCount(0);
  await page.screenshot({ path: testInfo.outputPath('unmasked-sent-dialog.png') });
  await page.keyboard.press('Escape');
  // Switched back on from the warning above the composer.
  await page.getByRole('button', { name: 'Maskelemeyi aç' }).click();
  await expect(page.getByRole('switch', { name: 'Maskeleme açık' })).toBeVisible();
  await expect.poll(async () => (await call<{ enabled: boolean }>(page, 'masking_settings_get')).enabled).toBe(true);
  await page.getByRole('switch', { name: 'Maskeleme açık' }).click();
  await page.getByRole('dialog', { name: 'Maskeleme kapatılsın mı?' }).getByRole('button', { name: 'Maskelemeyi kapat' }).click();

  // A message stored without a sent text shows the dashed notice.
  await call(page, 'message_append', { conversationId, role: 'user', content: `Eski sürüm: ${NAME}`, sentContent: null });
  await page.reload();
  await expect(page.getByText('3 mesaj · cihazınızda')).toBeVisible();
  await page.getByRole('button', { name: 'Ne gönderildi?' }).last().click();
  const sent = page.getByRole('dialog', { name: 'Yapay zekâya gönderilen metin' });
  await expect(sent.getByText('Bu mesaj, gönderilen metnin kaydedilmediği eski bir sürümle gönderildi. Tahmin göstermek yerine boş bırakıldı.')).toBeVisible();
  await expect(sent.getByText('Bu metinde maskelenecek bir değer bulunmadı — sunucuya yazdığınız hâliyle gider.')).toBeVisible();
  await page.screenshot({ path: testInfo.outputPath('sent-text-dialog-missing.png') });
});

test('"Bu sohbette bir daha sorma" holds for that conversation once a send is confirmed', async ({ page, server }) => {
  await page.goto(server.url);
  await createVault(page, null);
  const dialog = page.getByRole('dialog', { name: 'Yapay zekâya gönderilecek metin' });
  const box = dialog.getByRole('checkbox', { name: 'Bu sohbette bir daha sorma' });
  const asks = async () => {
    const [conversation] = await call<Conversation[]>(page, 'conversation_list');
    return (await call<{ askBeforeSend: boolean }>(page, 'conversation_prefs_get', { conversationId: conversation.id })).askBeforeSend;
  };
  const send = async (text: string) => {
    await composer(page).fill(text);
    await composer(page).press('Enter');
  };
  const confirmed = async (text: string) => {
    await dialog.getByRole('button', { name: 'Onayla ve gönder' }).click();
    await expect(page.locator('.msg__bubble', { hasText: text })).toBeVisible();
  };

  // Ticked then cancelled, then ticked and unticked before confirming: it still asks.
  await send('İlk mesaj');
  await box.check();
  await dialog.getByRole('button', { name: 'Vazgeç' }).click();
  await composer(page).press('Enter');
  await expect(box).not.toBeChecked();
  await box.check();
  await box.uncheck();
  await confirmed('İlk mesaj');
  expect(await asks()).toBe(true);

  // A save the core refuses: the message is sent, the error shows, and it still asks.
  await page.route('**/ipc/conversation_prefs_set', (route) =>
    route.fulfill({ status: 500, contentType: 'application/json', body: JSON.stringify('Veritabanı hatası: disk dolu') }),
  );
  await send('İkinci mesaj');
  await box.check();
  await confirmed('İkinci mesaj');
  await expect(page.locator('.error-strip')).toHaveText('Veritabanı hatası: disk dolu');
  expect(await asks()).toBe(true);
  await page.unroute('**/ipc/conversation_prefs_set');

  await send('Üçüncü mesaj');
  await box.check();
  await confirmed('Üçüncü mesaj');
  expect(await asks()).toBe(false);
  expect((await call<{ askBeforeSend: boolean }>(page, 'masking_settings_get')).askBeforeSend).toBe(true);
  await send(`Dördüncü ${TCKN}`);
  await expect(page.getByText('1 kişisel veri maskelendi')).toBeVisible();
  await expect(dialog).toHaveCount(0);

  // Another conversation still asks.
  await page.getByRole('button', { name: 'Yeni yerel sohbet' }).click();
  await send(`Yeni sohbette ${TCKN}`);
  await expect(dialog).toBeVisible();
});

test('a rule switched off in the settings stops its kind; a dictionary name is masked in the next preview', async ({ page, server }) => {
  await page.goto(server.url);
  await createVault(page, null);
  await page.getByRole('button', { name: 'Ayarlar' }).click();
  await page.getByRole('switch', { name: 'T.C. kimlik no' }).click();
  await expect(page.getByRole('switch', { name: 'T.C. kimlik no' })).toHaveAttribute('aria-checked', 'false');
  await page.getByRole('button', { name: 'Ayarları kapat' }).click({ position: { x: 8, y: 8 } });
  expect((await call<{ rules: Record<string, boolean> }>(page, 'masking_settings_get')).rules.tckn).toBe(false);
  await addPartyInSettings(page, NAME);

  await composer(page).fill(TEXT);
  await composer(page).press('Enter');
  const masked = page.getByRole('dialog', { name: 'Yapay zekâya gönderilecek metin' }).getByTestId('masked-text');
  await expect(masked).toContainText('[KİŞİ_1]');
  await expect(masked).toContainText(TCKN);
  await expect(masked).not.toContainText('[TCKN_1]');
});

test('the preview is corrected in place: a found value is never masked again, a selected one is masked from now on', async ({ page, server }) => {
  const MISSED = 'deniz yıldızı kooperatifi';
  const text = `Müvekkilim ${NAME}; bedeli ${MISSED} ödeyecek.`;
  await page.goto(server.url);
  await createVault(page, null);
  await composer(page).fill(text);
  await composer(page).press('Enter');
  const dialog = page.getByRole('dialog', { name: 'Yapay zekâya gönderilecek metin' });
  const masked = dialog.getByTestId('masked-text');
  await expect(masked).toHaveText(`Müvekkilim [KİŞİ_1]; bedeli ${MISSED} ödeyecek.`);

  await dialog.getByRole('button', { name: NAME }).click();
  await dialog.getByRole('group', { name: 'Düzeltme' }).getByRole('button', { name: 'Bir daha maskeleme' }).click();
  await expect(masked).toHaveText(text);
  await expect(dialog.getByText('0 kayıt')).toBeVisible();

  // Select the missed words in the text as written.
  await dialog.getByTestId('plain-text').evaluate((column, words) => {
    const node = [...column.childNodes].find((n) => n.nodeType === Node.TEXT_NODE && n.textContent!.includes(words))!;
    const start = node.textContent!.indexOf(words);
    const range = document.createRange();
    range.setStart(node, start);
    range.setEnd(node, start + words.length);
    getSelection()!.removeAllRanges();
    getSelection()!.addRange(range);
    column.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));
  }, MISSED);
  const fix = dialog.getByRole('group', { name: 'Düzeltme' });
  await expect(fix).toContainText(MISSED);
  await fix.getByRole('combobox', { name: 'Tür' }).selectOption({ label: 'Kurum / şirket' });
  await fix.getByRole('button', { name: 'Maskele' }).click();
  const sent = `Müvekkilim ${NAME}; bedeli [KURUM_1] ödeyecek.`;
  await expect(masked).toHaveText(sent);
  await expect(dialog.locator('.mapping__row')).toHaveText([`[KURUM_1]←${MISSED}KURUM`]);

  await dialog.getByRole('button', { name: 'Onayla ve gönder' }).click();
  await expect(dialog).toHaveCount(0);
  const [conversation] = await call<Conversation[]>(page, 'conversation_list');
  const [message] = await call<Message[]>(page, 'message_list', { conversationId: conversation.id });
  expect(message.sentContent).toBe(sent);
  expect(await call(page, 'masking_exceptions_list')).toEqual([NAME]);
  expect(await call(page, 'dictionary_list')).toContainEqual({ value: MISSED, kind: 'kurum' });

  // The exception list is edited in the settings.
  await page.getByRole('button', { name: 'Ayarlar' }).click();
  await page.getByRole('button', { name: `${NAME} değerini listeden çıkar` }).click();
  await expect(page.getByTestId('exceptions').locator('.party-chip')).toHaveCount(0);
  await expect.poll(() => call(page, 'masking_exceptions_list')).toEqual([]);
});

test('the composer marks what will be masked while typing, on the characters it marks, and nothing with masking off', async ({ page, server }) => {
  await page.goto(server.url);
  await createVault(page, null);
  const field = composer(page);
  const marks = page.locator('.composer__marks mark');
  await field.fill(`Müvekkilim ${NAME}, T.C. ${TCKN}.`);
  await expect(marks).toHaveText([NAME, TCKN]);
  await expect(field).toHaveAccessibleDescription('Gönderilirken 2 değer maskelenecek.');
  await field.pressSequentially(' Ek not');
  await expect(marks).toHaveText([NAME, TCKN]);
  // The name taken out: no mark stays behind on the text that took its place.
  await field.fill(`Müvekkilim adına, T.C. ${TCKN}.`);
  await expect(marks).toHaveText([TCKN]);

  // A draft long enough to wrap and scroll: the marks wrap and scroll with the field's text.
  const line = `Davacı ${NAME} vekili olarak T.C. ${TCKN} adına beyanda bulunuyoruz; karşı tarafla uzlaşma sağlanamamıştır.`;
  await field.fill(Array.from({ length: 12 }, () => line).join('\n'));
  await expect(marks).toHaveCount(24);
  await field.press('Control+End');
  const geometry = await page.evaluate(() => {
    const area = document.querySelector<HTMLTextAreaElement>('.composer__input')!;
    const mirror = document.querySelector<HTMLElement>('.composer__marks')!;
    const last = [...mirror.querySelectorAll('mark')].at(-1)!.getBoundingClientRect();
    const box = area.getBoundingClientRect();
    const style = (el: Element) => {
      const c = getComputedStyle(el);
      return [c.fontFamily, c.fontSize, c.lineHeight, c.letterSpacing, c.padding, c.whiteSpace === 'pre-wrap'];
    };
    return {
      scrolled: area.scrollTop > 0,
      sameScroll: [area.scrollHeight, area.scrollTop, area.clientWidth],
      mirrorScroll: [mirror.scrollHeight, mirror.scrollTop, mirror.clientWidth],
      sameStyle: JSON.stringify(style(area)) === JSON.stringify(style(mirror)),
      lastMarkInView: last.top >= box.top && last.bottom <= box.bottom,
    };
  });
  expect(geometry).toEqual({
    scrolled: true,
    sameScroll: geometry.mirrorScroll,
    mirrorScroll: geometry.sameScroll,
    sameStyle: true,
    lastMarkInView: true,
  });

  await page.getByRole('switch', { name: 'Maskeleme açık' }).click();
  await page.getByRole('dialog', { name: 'Maskeleme kapatılsın mı?' }).getByRole('button', { name: 'Maskelemeyi kapat' }).click();
  await expect(marks).toHaveCount(0);
});
