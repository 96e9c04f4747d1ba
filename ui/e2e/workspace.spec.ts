import { call, createVault, expect, shot, test } from './fixtures';

interface Conversation {
  id: string;
  title: string;
}

test('conversations: list, search, rename, delete', async ({ page, server }, testInfo) => {
  await page.goto(server.url);
  await createVault(page, null);
  for (const title of ['Isparta kira davası', 'İzmir icra takibi', 'Boşanma dilekçesi']) {
    await call(page, 'conversation_create', { title });
  }
  await page.reload();
  await expect(page.getByText('KASA AÇIK')).toBeVisible();
  const rows = page.locator('.conv-row__title');
  await expect(rows).toHaveCount(3);
  // The most recently updated conversation opens at first load.
  await expect(page.locator('.pane__title')).toHaveText('Boşanma dilekçesi');
  await expect(page.locator('.conv-row--active .conv-row__title')).toHaveText('Boşanma dilekçesi');
  await expect(page.locator('.conv-row__time').first()).toHaveText(/^\d\d:\d\d$/);
  await shot(page, testInfo, '1-list.png');

  // Title bars are drag regions whose text cannot be selected; the pill inside still takes clicks.
  const titleBar = page.locator('.workspace-titlebar');
  expect(await titleBar.evaluate((el) => getComputedStyle(el).userSelect)).toBe('none');
  expect(await titleBar.evaluate((el) => getComputedStyle(el).getPropertyValue('-webkit-app-region'))).toBe('drag');
  const pill = page.getByText('KASA AÇIK');
  expect(await pill.evaluate((el) => getComputedStyle(el).getPropertyValue('-webkit-app-region'))).toBe('no-drag');
  await pill.click();

  const search = page.getByPlaceholder('Sohbetlerde ara');
  await search.fill('ısparta');
  await expect(rows).toHaveText(['Isparta kira davası']);
  await search.fill('izmir');
  await expect(rows).toHaveText(['İzmir icra takibi']);
  await search.fill('yok böyle');
  await expect(page.getByText('Eşleşen sohbet yok.')).toBeVisible();
  await search.fill('');

  // Rename: Escape keeps the old title, Enter saves the trimmed one.
  await page.getByRole('button', { name: 'Isparta kira davası için işlemler' }).click();
  await shot(page, testInfo, '2-row-menu.png');
  await page.getByRole('menuitem', { name: 'Yeniden adlandır' }).click();
  const edit = page.getByRole('textbox', { name: 'Sohbet adı' });
  await expect(edit).toBeFocused();
  await expect(edit).toHaveAttribute('maxlength', '120');
  await edit.fill('Değişmeyecek');
  await edit.press('Escape');
  await expect(page.getByRole('button', { name: 'Isparta kira davası için işlemler' })).toBeVisible();
  await page.getByRole('button', { name: 'Isparta kira davası için işlemler' }).click();
  await page.getByRole('menuitem', { name: 'Yeniden adlandır' }).click();
  await edit.fill('  Isparta kira davası (istinaf)  ');
  await shot(page, testInfo, '3-rename.png');
  await edit.press('Enter');
  await expect(rows.filter({ hasText: 'Isparta kira davası (istinaf)' })).toHaveCount(1);
  const list = await call<Conversation[]>(page, 'conversation_list');
  expect(list.map((c) => c.title)).toContain('Isparta kira davası (istinaf)');

  // Delete the open conversation: the pane empties and nothing else opens.
  const open = (await page.locator('.pane__title').textContent())!;
  await page.getByRole('button', { name: `${open} için işlemler` }).click();
  await page.getByRole('menuitem', { name: 'Sil' }).click();
  const dialog = page.getByRole('dialog', { name: 'Sohbet silinsin mi?' });
  await expect(dialog).toContainText(`“${open}” sohbeti, mesajları ve eşleme tablosu kasadan kalıcı olarak silinir. Bu işlem geri alınamaz.`);
  await shot(page, testInfo, '4-delete-confirm.png');
  await page.keyboard.press('Escape');
  await expect(dialog).toHaveCount(0);
  await expect(rows).toHaveCount(3);
  await page.getByRole('button', { name: `${open} için işlemler` }).click();
  await page.getByRole('menuitem', { name: 'Sil' }).click();
  await dialog.getByRole('button', { name: 'Kalıcı olarak sil' }).click();
  await expect(rows).toHaveCount(2);
  await expect(page.locator('.pane__title')).toHaveText('Yeni sohbet');
  await expect(page.locator('.conv-row--active')).toHaveCount(0);
});

test('a stored message shows its marked values, count footer and link', async ({ page, server }, testInfo) => {
  await page.goto(server.url);
  await createVault(page, null);
  await call(page, 'dictionary_add', { value: 'Ahmet Yılmaz', kind: 'kisi' });
  const conversationId = await call<string>(page, 'conversation_create', { title: 'Kira uyuşmazlığı' });
  await call(page, 'masking_commit', {
    request: { conversationId, text: 'Müvekkilim Ahmet Yılmaz kira bedelini ödedi.\nİkinci satır.' },
  });
  await call(page, 'message_append', {
    conversationId,
    role: 'user',
    content: 'Maskesiz bir not.',
    sentContent: 'Maskesiz bir not.',
  });
  await page.reload();
  await expect(page.locator('.pane__title')).toHaveText('Kira uyuşmazlığı');
  await expect(page.getByText('2 mesaj · cihazınızda')).toBeVisible();
  const entity = page.locator('.entity', { hasText: 'Ahmet Yılmaz' });
  await expect(entity).toBeVisible();
  await expect(entity).toHaveAttribute('title', /^Sunucuya \[KİŞİ_1\] olarak gider$/);
  await expect(page.getByText('1 kişisel veri maskelendi')).toBeVisible();
  await expect(page.getByText('Maskelemeden saklandı')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Ne gönderildi?' })).toHaveCount(2);
  await shot(page, testInfo, '1-messages.png');
});
