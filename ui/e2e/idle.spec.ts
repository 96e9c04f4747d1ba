import type { Page } from '@playwright/test';
import { call, createVault, expect, test } from './fixtures';

const MINUTE = 60_000;

async function chooseIdleTime(page: Page, label: string, minutes: number) {
  await page.getByRole('button', { name: 'Ayarlar' }).click();
  await page.getByRole('button', { name: 'Kasa' }).click();
  await page.getByRole('combobox', { name: 'Otomatik kilit süresi' }).selectOption({ label });
  await expect.poll(async () => (await call<{ autoLockMinutes: number }>(page, 'vault_prefs_get')).autoLockMinutes).toBe(minutes);
  await page.getByRole('button', { name: 'Ayarları kapat' }).click({ position: { x: 8, y: 8 } });
}

const lockedScreen = (page: Page) => page.getByRole('heading', { name: 'Kasa kilitli' });

test('the vault locks after the chosen idle time; a mouse move postpones it by a full period', async ({ page, server }) => {
  await page.clock.install();
  await page.goto(server.url);
  await createVault(page, null);
  await chooseIdleTime(page, '5 dakika', 5);

  await page.clock.runFor(4 * MINUTE + 59_000);
  await page.mouse.move(300, 400);
  await page.mouse.move(320, 420);
  await page.clock.runFor(5 * MINUTE - 2_000);
  await expect(page.getByText('KASA AÇIK')).toBeVisible();
  expect((await call<{ unlocked: boolean }>(page, 'vault_status')).unlocked).toBe(true);
  await page.clock.runFor(2_000);
  await expect(lockedScreen(page)).toBeVisible();
  expect((await call<{ unlocked: boolean }>(page, 'vault_status')).unlocked).toBe(false);

  // The next unlock reads the time again and starts the countdown afresh.
  await page.getByRole('button', { name: 'Kasayı aç' }).click();
  await expect(page.getByText('KASA AÇIK')).toBeVisible();
  await page.clock.runFor(5 * MINUTE + 1_000);
  await expect(lockedScreen(page)).toBeVisible();
});

test('with "Kapalı" the vault stays open', async ({ page, server }) => {
  await page.clock.install();
  await page.goto(server.url);
  await createVault(page, null);
  await chooseIdleTime(page, '5 dakika', 5);
  await chooseIdleTime(page, 'Kapalı', 0);
  await page.clock.runFor(120 * MINUTE);
  await expect(page.getByText('KASA AÇIK')).toBeVisible();
  expect((await call<{ unlocked: boolean }>(page, 'vault_status')).unlocked).toBe(true);
});
