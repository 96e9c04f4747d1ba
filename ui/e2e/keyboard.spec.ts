import type { Page } from '@playwright/test';
import { call, createVault, expect, lockFromMenu, test } from './fixtures';

const composer = (page: Page) => page.getByRole('textbox', { name: 'Mesaj' });

test('drafts stay with their conversation across switches and a lock', async ({ page, server }) => {
  await page.goto(server.url);
  await createVault(page, null);
  for (const title of ['Kira', 'İcra']) await call(page, 'conversation_create', { title });
  await page.reload();
  await expect(page.locator('.pane__title')).toHaveText('İcra');
  await composer(page).fill('İcra taslağı');
  await page.locator('.conv-row__main', { hasText: 'Kira' }).click();
  await expect(composer(page)).toHaveValue('');
  await composer(page).fill('Kira taslağı');
  await page.locator('.conv-row__main', { hasText: 'İcra' }).click();
  await expect(composer(page)).toHaveValue('İcra taslağı');
  await lockFromMenu(page);
  // The lock screen holds the focus on "Kasayı aç": Enter opens the vault.
  await expect(page.getByRole('button', { name: 'Kasayı aç' })).toBeFocused();
  await page.keyboard.press('Enter');
  await expect(page.getByText('KASA AÇIK')).toBeVisible();
  await expect(composer(page)).toHaveValue('İcra taslağı');
});

test('dialogs and menus keep the focus, close on Escape and give it back', async ({ page, server }) => {
  await page.goto(server.url);
  await createVault(page, null);
  await call(page, 'conversation_create', { title: 'Kira' });
  await page.reload();
  const surfaces: { open: () => Promise<void>; surface: string; focused: string }[] = [
    {
      open: () => page.getByRole('button', { name: 'Hesap menüsü' }).click(),
      surface: '.account-menu',
      focused: 'Ayarlar',
    },
    {
      open: async () => {
        await page.getByRole('button', { name: 'Kira için işlemler' }).click();
        await page.getByRole('menuitem', { name: 'Sil' }).click();
      },
      surface: '[role=dialog]',
      focused: 'Vazgeç',
    },
    {
      open: () => page.getByRole('button', { name: 'Ayarlar' }).click(),
      surface: '.settings-panel',
      focused: 'Gizlilik ve Maskeleme',
    },
  ];
  for (const { open, surface, focused } of surfaces) {
    await composer(page).focus();
    await open();
    const box = page.locator(surface);
    await expect(box.getByRole(surface === '.account-menu' ? 'menuitem' : 'button', { name: focused }).first()).toBeFocused();
    for (let i = 0; i < 12; i++) {
      await page.keyboard.press(i % 3 === 2 ? 'Shift+Tab' : 'Tab');
      expect(await box.evaluate((el) => el.contains(document.activeElement))).toBe(true);
    }
    await page.keyboard.press('Escape');
    await expect(box).toHaveCount(0);
  }
  // The arrow keys move through a menu's items, round from the last to the first.
  await page.getByRole('button', { name: 'Kira için işlemler' }).click();
  const items = page.locator('.row-menu').getByRole('menuitem');
  await expect(items.first()).toBeFocused();
  await page.keyboard.press('ArrowDown');
  await expect(items.nth(1)).toBeFocused();
  await page.keyboard.press('ArrowDown');
  await expect(items.first()).toBeFocused();
  await page.keyboard.press('End');
  await expect(items.last()).toBeFocused();
  await page.keyboard.press('ArrowUp');
  await expect(items.first()).toBeFocused();
  await page.keyboard.press('Escape');
  await expect(page.locator('.row-menu')).toHaveCount(0);

  // The preview: Enter confirms, and the field has the focus again afterwards.
  await composer(page).fill('Enter ile onay');
  await composer(page).press('Enter');
  await expect(page.getByRole('dialog', { name: 'Yapay zekâya gönderilecek metin' })).toBeVisible();
  await page.keyboard.press('Enter');
  await expect(page.locator('.msg__bubble', { hasText: 'Enter ile onay' })).toBeVisible();
  await expect(composer(page)).toBeFocused();
  await expect(composer(page)).toHaveValue('');
});

test('a long conversation opens at its newest message, reads older ones on scrolling up, folds very long ones', async ({ page, server }) => {
  await page.goto(server.url);
  await createVault(page, null);
  const conversationId = await call<string>(page, 'conversation_create', { title: 'Uzun' });
  const long = Array.from({ length: 40 }, (_, i) => `Satır ${i + 1}`).join('\n');
  await page.evaluate(
    async ([id, longText]) => {
      const token = sessionStorage.getItem('orvane.token');
      for (let i = 1; i <= 150; i++) {
        const content = i === 149 ? longText : i === 3 ? 'Eski bilirkişi notu' : `Mesaj ${i}`;
        await fetch('/ipc/message_append', {
          method: 'POST',
          headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
          body: JSON.stringify({ conversationId: id, role: i % 2 ? 'user' : 'assistant', content, sentContent: content }),
        });
      }
    },
    [conversationId, long] as const,
  );
  await page.reload();
  await expect(page.getByText('150 mesaj · cihazınızda')).toBeVisible();
  const newest = page.locator('.msg', { hasText: 'Mesaj 150' });
  await expect(newest).toBeInViewport();
  await expect(page.locator('.msg')).toHaveCount(60);

  // Folded, then opened in full.
  const folded = page.locator('.msg', { hasText: 'Satır 1' });
  await expect(folded.locator('.msg__text--folded')).toHaveCount(1);
  await folded.getByRole('button', { name: 'Devamını göster' }).click();
  await expect(folded.locator('.msg__text--folded')).toHaveCount(0);
  await expect(folded.getByRole('button', { name: 'Daha az göster' })).toBeVisible();

  // Scrolling to the top adds the older batch above without moving what is read; the page
  // holds the newest 100 at first, so the core is asked for the page before them.
  const list = page.locator('.pane__messages');
  const anchor = page.locator('.msg__bubble', { hasText: /^Mesaj 91$/ });
  const place = () => anchor.evaluate((el) => el.getBoundingClientRect().top);
  const before = await list.evaluate((el) => {
    el.scrollTop = 0;
    return el.querySelector('.msg__bubble')!.getBoundingClientRect().top;
  });
  await expect(page.locator('.msg')).toHaveCount(120);
  await expect(page.locator('.msg').first()).toContainText('Mesaj 31');
  expect(Math.abs((await place()) - before)).toBeLessThan(2);

  // A new message is followed.
  await composer(page).fill('En yeni');
  await composer(page).press('Enter');
  await page.getByRole('dialog', { name: 'Yapay zekâya gönderilecek metin' }).getByRole('button', { name: 'Onayla ve gönder' }).click();
  await expect(page.locator('.msg', { hasText: 'En yeni' })).toBeInViewport();

  // A search hit in a message not loaded yet: older pages load until it is there, and it is
  // brought into view and focused.
  await page.reload();
  await expect(page.getByText('151 mesaj · cihazınızda')).toBeVisible();
  await page.getByPlaceholder('Sohbetlerde ara').fill('bilirkisi');
  await page.getByTestId('search-snippet').click();
  const found = page.locator('.msg', { hasText: 'Eski bilirkişi notu' });
  await expect(found).toBeInViewport();
  await expect(found).toBeFocused();
});
