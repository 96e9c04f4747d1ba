import AxeBuilder from '@axe-core/playwright';
import type { Page } from '@playwright/test';
import { createVault, dropFile, expect, lockFromMenu, test } from './fixtures';

// Every screen is checked against WCAG 2.1 A and AA with axe-core; a serious or critical
// violation fails the walk and names the screen, the rule and the elements it found.
async function expectAccessible(page: Page, screen: string): Promise<void> {
  const { violations } = await new AxeBuilder({ page })
    .withTags(['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'])
    .analyze();
  const blocking = violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  expect(blocking, `${screen}: WCAG violations`).toEqual([]);
}

const PASSWORD = 'uzun-bir-parola-1';

for (const scheme of ['light', 'dark'] as const) {
  test(`every screen passes WCAG 2.1 AA (${scheme} palette)`, async ({ page, server }) => {
    // Ten full-page analyses: give the walk the slow-test allowance on a busy machine.
    test.slow();
    await page.emulateMedia({ colorScheme: scheme });
    await page.goto(server.url);
    await expect(page.getByRole('heading', { name: 'Kasanızı oluşturun' })).toBeVisible();
    await expectAccessible(page, 'setup');

    await page.getByRole('switch', { name: 'Ek ana parola' }).click();
    await expectAccessible(page, 'setup with a master password');
    await page.getByRole('switch', { name: 'Ek ana parola' }).click();

    await page.getByRole('button', { name: 'Kasayı oluştur ve başla' }).click();
    await expect(page.getByRole('heading', { name: 'Bu 12 kelimeyi yazın' })).toBeVisible();
    await expectAccessible(page, 'recovery phrase');
    await page.getByLabel('Kurtarma ifadesini güvenli bir yere yazdım.').check();
    await page.getByRole('button', { name: 'Kasayı aç' }).click();
    await expect(page.getByText('KASA AÇIK')).toBeVisible();
    await expectAccessible(page, 'empty workspace');

    const composer = page.getByRole('textbox', { name: 'Mesaj' });
    await composer.fill('Müvekkilim Zeynep Arslan (T.C. 10000000146) adına dilekçe hazırlayın.');
    await composer.press('Enter');
    const preview = page.getByRole('dialog', { name: 'Yapay zekâya gönderilecek metin' });
    await expect(preview).toBeVisible();
    await expectAccessible(page, 'send preview');
    await preview.getByRole('button', { name: 'Onayla ve gönder' }).click();
    await expect(preview).toHaveCount(0);
    const whatWasSent = page.getByRole('button', { name: 'Ne gönderildi?' });
    await expect(whatWasSent).toBeVisible();
    await expectAccessible(page, 'conversation with a masked message');
    await whatWasSent.click();
    await expect(page.getByRole('dialog')).toBeVisible();
    await expectAccessible(page, 'what was sent');
    await page.getByRole('dialog').getByRole('button', { name: 'Kapat' }).click();
    await expect(page.getByRole('dialog')).toHaveCount(0);

    // A document long enough that its columns and the mapping table scroll: each
    // scrolling part is reachable from the keyboard.
    const line = 'Davacı Zeynep Arslan (T.C. 10000000146) vekili Av. Murat Kaya, İstanbul.\n';
    await dropFile(page, 'dilekce.txt', line.repeat(120));
    await expect(preview).toBeVisible();
    await expect(preview).toContainText('dilekce.txt');
    await expectAccessible(page, 'document preview');
    for (const name of ['Sizin gördüğünüz metin', 'Sunucuya giden maskeli metin', 'Eşleme tablosu']) {
      await expect(preview.getByRole('region', { name })).toHaveAttribute('tabindex', '0');
    }
    await preview.getByRole('button', { name: 'Vazgeç' }).click();
    await expect(preview).toHaveCount(0);

    await page.getByRole('button', { name: 'Ayarlar' }).click();
    await expect(page.getByRole('dialog', { name: 'Ayarlar' })).toBeVisible();
    await expectAccessible(page, 'settings');
    await page.keyboard.press('Escape');
    await expect(page.getByRole('dialog', { name: 'Ayarlar' })).toHaveCount(0);

    await lockFromMenu(page);
    await expect(page.getByText('KASA AÇIK')).toHaveCount(0);
    await expectAccessible(page, 'locked vault');
  });
}

test('a password vault: the unlock form passes WCAG 2.1 AA', async ({ page, server }) => {
  await page.goto(server.url);
  await createVault(page, PASSWORD);
  await lockFromMenu(page);
  await expect(page.getByRole('button', { name: 'Kasayı aç' })).toBeVisible();
  await expectAccessible(page, 'unlock form');

  // The check itself sees a fault: a password field with no label planted in the page fails it.
  await page.evaluate(() => document.querySelector('main')?.append(Object.assign(document.createElement('input'), { type: 'password' })));
  await expect(expectAccessible(page, 'planted fault')).rejects.toThrow(/label/);
});
