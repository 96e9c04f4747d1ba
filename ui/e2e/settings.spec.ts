import type { Page } from '@playwright/test';
import { existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { call, createVault, expect, test } from './fixtures';

interface MaskingSettings {
  enabled: boolean;
  rules: Record<string, boolean>;
  askBeforeSend: boolean;
}
interface VaultStatus {
  mode: string | null;
  unlocked: boolean;
}

async function openSettings(page: Page) {
  await page.getByRole('button', { name: 'Ayarlar' }).click();
  return page.getByRole('dialog', { name: 'Ayarlar' });
}

async function closeSettings(page: Page) {
  // The backdrop closes the panel; its centre lies under the panel, so click a corner.
  await page.getByRole('button', { name: 'Ayarları kapat' }).click({ position: { x: 8, y: 8 } });
  await expect(page.getByRole('dialog', { name: 'Ayarlar' })).toHaveCount(0);
}

const settings = (page: Page) => call<MaskingSettings>(page, 'masking_settings_get');

test('privacy section: every switch and the dictionary reach the vault', async ({ page, server }, testInfo) => {
  await page.goto(server.url);
  await createVault(page, null);
  await call(page, 'dictionary_add', { value: 'Ayşe Kaya', kind: 'kisi' });
  // The page reads the dictionary when the vault opens.
  await page.reload();
  await expect(page.getByText('KASA AÇIK')).toBeVisible();
  const panel = await openSettings(page);
  await expect(panel.getByText('Ayşe Kaya')).toBeVisible();
  // The vault's defaults: every rule on, the address too.
  await expect(panel.getByRole('switch', { name: 'Adres' })).toHaveAttribute('aria-checked', 'true');
  await expect(panel.getByRole('switch', { name: 'Kişi adı' })).toHaveAttribute('aria-checked', 'true');
  await page.screenshot({ path: testInfo.outputPath('settings-privacy.png') });

  await panel.getByRole('switch', { name: 'Adres' }).click();
  await panel.getByRole('switch', { name: 'Kurum / şirket' }).click();
  await expect.poll(async () => (await settings(page)).rules).toMatchObject({ adres: false, kurum: false, kisi: true });

  await panel.getByRole('switch', { name: 'Göndermeden önce önizleme sor' }).click();
  await expect.poll(async () => (await settings(page)).askBeforeSend).toBe(false);

  await panel.getByRole('switch', { name: 'Giden metinde maskeleme' }).click();
  await expect.poll(async () => (await settings(page)).enabled).toBe(false);
  for (const name of ['T.C. kimlik no', 'Adres', 'Kişi adı']) {
    await expect(panel.getByRole('switch', { name })).toBeDisabled();
    await expect(panel.getByRole('switch', { name })).toHaveAttribute('aria-checked', 'false');
  }
  await page.screenshot({ path: testInfo.outputPath('settings-privacy-masking-off.png') });
  await panel.getByRole('switch', { name: 'Giden metinde maskeleme' }).click();
  await expect(panel.getByRole('switch', { name: 'Adres' })).toHaveAttribute('aria-checked', 'false');
  await expect(panel.getByRole('switch', { name: 'Kurum / şirket' })).toHaveAttribute('aria-checked', 'false');

  await panel.getByRole('button', { name: '+ Ad ekle' }).click();
  const field = panel.getByRole('textbox', { name: 'Sözlüğe eklenecek ad' });
  await expect(field).toBeFocused();
  await field.fill('  Orvane Hukuk Ltd. Şti. ');
  await panel.getByRole('combobox', { name: 'Tür', exact: true }).selectOption('kurum');
  await page.screenshot({ path: testInfo.outputPath('settings-add-party.png') });
  await panel.getByRole('button', { name: 'Ekle', exact: true }).click();
  await expect(panel.locator('.party-chip')).toHaveCount(2);
  await expect
    .poll(() => call<{ value: string; kind: string }[]>(page, 'dictionary_list'))
    .toEqual(expect.arrayContaining([{ value: 'Orvane Hukuk Ltd. Şti.', kind: 'kurum' }, { value: 'Ayşe Kaya', kind: 'kisi' }]));

  await panel.getByRole('button', { name: 'Ayşe Kaya adını sözlükten çıkar' }).click();
  await expect(panel.locator('.party-chip')).toHaveCount(1);
  await expect.poll(() => call<{ value: string }[]>(page, 'dictionary_list')).toEqual([{ value: 'Orvane Hukuk Ltd. Şti.', kind: 'kurum' }]);

  // In the add field Escape only folds the field; then it closes the panel.
  await panel.getByRole('button', { name: '+ Ad ekle' }).click();
  await expect(panel.getByRole('textbox', { name: 'Sözlüğe eklenecek ad' })).toBeFocused();
  await page.keyboard.press('Escape');
  await expect(panel.getByRole('textbox', { name: 'Sözlüğe eklenecek ad' })).toHaveCount(0);
  await expect(panel).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(panel).toHaveCount(0);
  // The settings stay after a reload: the address rule switched off stays off.
  await page.reload();
  await expect(page.getByText('KASA AÇIK')).toBeVisible();
  await openSettings(page);
  await expect(page.getByRole('switch', { name: 'Adres' })).toHaveAttribute('aria-checked', 'false');
  await expect(page.getByRole('switch', { name: 'Göndermeden önce önizleme sor' })).toHaveAttribute('aria-checked', 'false');
});

test('vault section: set, change and remove the master password', async ({ page, server }, testInfo) => {
  await page.goto(server.url);
  await createVault(page, null);
  const panel = await openSettings(page);
  await panel.getByRole('button', { name: 'Kasa' }).click();
  await expect(panel.getByText('Anahtar işletim sisteminin anahtar deposunda')).toBeVisible();
  await expect(panel.getByText(`Kasa dosyası: ${join(server.dataDir, 'vault.db')}`)).toBeVisible();
  await page.screenshot({ path: testInfo.outputPath('settings-vault.png') });

  await panel.getByRole('button', { name: 'Parola koy' }).click();
  // Each field carries a visible label, not only a placeholder.
  const next = panel.getByLabel('Yeni ana parola', { exact: true });
  await expect(next).toBeFocused();
  await next.fill('1234567');
  await expect(panel.getByText('Parola en az 8 karakter olmalı.')).toBeVisible();
  await expect(panel.getByText('Parolalar eşleşmiyor.')).toHaveCount(0);
  await expect(panel.getByRole('button', { name: 'Parolayı koy' })).toBeDisabled();
  await page.screenshot({ path: testInfo.outputPath('settings-password-form.png') });
  await next.fill('ilk parola 1');
  await panel.getByLabel('Yeni parola (tekrar)').fill('ilk parola 1');
  await panel.getByRole('button', { name: 'Parolayı koy' }).click();
  await expect(panel.getByText('Ek ana parola açık')).toBeVisible();
  await expect(panel.getByRole('status')).toHaveText('Ana parola konuldu. Kasa bundan sonra yalnızca bu parolayla açılır.');
  expect((await call<VaultStatus>(page, 'vault_status')).mode).toBe('password');

  // A wrong current password keeps the form open with the error at the top; the
  // confirmation of the last action went when this one started.
  await panel.getByRole('button', { name: 'Değiştir' }).click();
  await expect(panel.getByRole('status')).toHaveCount(0);
  await panel.getByLabel('Mevcut ana parola').fill('yanlış parola');
  await panel.getByPlaceholder('Yeni ana parola (en az 8 karakter)').fill('ikinci parola 2');
  await panel.getByPlaceholder('Yeni parolayı tekrar yazın').fill('ikinci parola 2');
  await panel.getByRole('button', { name: 'Parolayı değiştir' }).click();
  await expect(panel.locator('.error-box')).toBeVisible();
  await expect(panel.getByPlaceholder('Mevcut ana parola')).toHaveValue('yanlış parola');
  // Leaving the form and starting again clears the old error.
  await panel.getByRole('button', { name: 'Vazgeç' }).click();
  await expect(panel.locator('.error-box')).toBeVisible();
  await panel.getByRole('button', { name: 'Değiştir' }).click();
  await expect(panel.locator('.error-box')).toHaveCount(0);
  await panel.getByLabel('Mevcut ana parola').fill('ilk parola 1');
  await panel.getByLabel('Yeni ana parola', { exact: true }).fill('ikinci parola 2');
  await panel.getByLabel('Yeni parola (tekrar)').fill('ikinci parola 2');
  await panel.getByLabel('Mevcut ana parola').press('Enter');
  await expect(panel.getByRole('button', { name: 'Değiştir' })).toBeVisible();
  await expect(panel.locator('.error-box')).toHaveCount(0);
  await expect(panel.getByRole('status')).toHaveText('Ana parola değiştirildi. Kasa bundan sonra yeni parolayla açılır.');

  // The new password opens the vault; the old one no longer does.
  await call(page, 'vault_lock');
  const wrong = await page.evaluate(async () => {
    const token = sessionStorage.getItem('orvane.token');
    const res = await fetch('/ipc/vault_unlock_with_password', {
      method: 'POST',
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ password: 'ilk parola 1' }),
    });
    return res.ok;
  });
  expect(wrong).toBe(false);
  await call(page, 'vault_unlock_with_password', { password: 'ikinci parola 2' });
  await page.reload();
  await expect(page.getByText('KASA AÇIK')).toBeVisible();

  await openSettings(page);
  await page.getByRole('button', { name: 'Kasa' }).click();
  await page.getByRole('button', { name: 'Kaldır' }).click();
  await expect(page.getByPlaceholder('Yeni ana parola (en az 8 karakter)')).toHaveCount(0);
  await page.getByPlaceholder('Mevcut ana parola').fill('ikinci parola 2');
  await page.getByRole('button', { name: 'Parolayı kaldır' }).click();
  await expect(page.getByText('Anahtar işletim sisteminin anahtar deposunda')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Parola koy' })).toBeVisible();
  await expect(page.getByRole('dialog').getByRole('status')).toHaveText(
    'Ana parola kaldırıldı. Kasa, bu bilgisayarda oturum açıkken kendiliğinden açılır.',
  );
  expect((await call<VaultStatus>(page, 'vault_status')).mode).toBe('keychain');
});

const backupPath = join(tmpdir(), `orvane-e2e-yedek-${process.pid}-${Date.now()}.orvanekasa`);

test.describe('backup', () => {
  // The first save dialog is cancelled, the second one answers with the path.
  test.use({ dialogLines: ['', backupPath] });
  test.afterAll(() => rmSync(backupPath, { force: true }));

  test('a cancelled dialog shows nothing; a saved backup shows its path, also after reopening', async ({ page, server }, testInfo) => {
    await page.goto(server.url);
    await createVault(page, null);
    let panel = await openSettings(page);
    await panel.getByRole('button', { name: 'Kasa' }).click();
    await panel.getByRole('button', { name: 'Yedek al' }).click();
    await expect(panel.getByRole('button', { name: 'Yedek al' })).toBeEnabled();
    await expect(panel.getByText(/Yedek kaydedildi/)).toHaveCount(0);
    await expect(panel.locator('.error-box')).toHaveCount(0);

    await panel.getByRole('button', { name: 'Yedek al' }).click();
    await expect(panel.getByText(`Yedek kaydedildi: ${backupPath}`)).toBeVisible();
    expect(existsSync(backupPath)).toBe(true);
    await page.screenshot({ path: testInfo.outputPath('settings-backup.png') });
    await closeSettings(page);
    panel = await openSettings(page);
    await panel.getByRole('button', { name: 'Kasa' }).click();
    await expect(panel.getByText(`Yedek kaydedildi: ${backupPath}`)).toBeVisible();
  });
});

test('the idle-lock selector stores the chosen time', async ({ page, server }) => {
  await page.goto(server.url);
  await createVault(page, null);
  const panel = await openSettings(page);
  await panel.getByRole('button', { name: 'Kasa' }).click();
  const select = panel.getByRole('combobox', { name: 'Otomatik kilit süresi' });
  await expect(select).toHaveValue('0');
  for (const [label, minutes] of [['1 saat', 60], ['5 dakika', 5], ['Kapalı', 0]] as const) {
    await select.selectOption({ label });
    await expect.poll(async () => (await call<{ autoLockMinutes: number }>(page, 'vault_prefs_get')).autoLockMinutes).toBe(minutes);
  }
});

test('two changes in a row where the first fails: the page shows what the vault holds', async ({ page, server }) => {
  await page.goto(server.url);
  await createVault(page, null);
  // The first save is held back and then refused on its way to the core; the second goes through.
  let release!: () => void;
  const held = new Promise<void>((resolve) => (release = resolve));
  let first = true;
  await page.route('**/ipc/masking_settings_set', async (route) => {
    if (!first) return route.continue();
    first = false;
    await held;
    await route.fulfill({ status: 500, contentType: 'application/json', body: JSON.stringify('Veritabanı hatası: kilitli') });
  });
  const panel = await openSettings(page);
  const shown = async () => ({
    adres: await panel.getByRole('switch', { name: 'Adres' }).getAttribute('aria-checked'),
    kurum: await panel.getByRole('switch', { name: 'Kurum / şirket' }).getAttribute('aria-checked'),
  });
  await panel.getByRole('switch', { name: 'Adres' }).click();
  await panel.getByRole('switch', { name: 'Kurum / şirket' }).click();
  expect(await shown()).toEqual({ adres: 'false', kurum: 'false' });
  release();
  await expect(panel.getByRole('alert')).toHaveText('Veritabanı hatası: kilitli');
  await expect.poll(async () => (await settings(page)).rules).toMatchObject({ adres: true, kurum: false });
  await expect.poll(shown).toEqual({ adres: 'true', kurum: 'false' });
  await page.reload();
  await expect(page.getByText('KASA AÇIK')).toBeVisible();
  await openSettings(page);
  expect(await shown()).toEqual({ adres: 'true', kurum: 'false' });
});
