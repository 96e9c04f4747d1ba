import { execFileSync } from 'node:child_process';
import { rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { call, createVault, failureOf, expect, lockFromMenu, shot, test } from './fixtures';

test('first start: setup, recovery phrase, workspace; lock leads to the keychain prompt', async ({ page, server }, testInfo) => {
  await page.goto(server.url);
  // The token leaves the address bar and stays in session storage.
  await expect(page).not.toHaveURL(/token=/);
  await expect(page.getByText('Kasa konumu')).toBeVisible();
  await expect(page.getByText('Anahtar işletim sisteminin anahtar zincirinde')).toBeVisible();
  await expect(page.locator('.info-tile').first()).toContainText(server.dataDir);
  await shot(page, testInfo, '1-setup.png');

  // Password rules on the setup screen.
  await page.getByRole('switch', { name: 'Ek ana parola' }).click();
  await expect(page.getByText('Anahtar ana parolayla sarılır')).toBeVisible();
  await page.getByPlaceholder('Ana parola (en az 8 karakter)').fill('1234567');
  await expect(page.getByText('Parola en az 8 karakter olmalı.')).toBeVisible();
  await expect(page.getByText('Parolalar eşleşmiyor.')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Kasayı oluştur ve başla' })).toBeDisabled();
  await shot(page, testInfo, '2-setup-password.png');
  await page.getByRole('switch', { name: 'Ek ana parola' }).click();
  await expect(page.getByPlaceholder('Ana parola (en az 8 karakter)')).toHaveCount(0);

  await page.getByRole('button', { name: 'Kasayı oluştur ve başla' }).click();
  await expect(page.getByRole('heading', { name: 'Bu 12 kelimeyi yazın' })).toBeVisible();
  const words = await page.locator('.phrase-grid__word').allTextContents();
  const numbers = await page.locator('.phrase-grid__number').allTextContents();
  expect(words).toHaveLength(12);
  expect(numbers).toEqual(['1', '2', '3', '4', '5', '6', '7', '8', '9', '10', '11', '12']);
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
  await page.getByRole('button', { name: 'Panoya kopyala' }).click();
  await expect(page.getByRole('button', { name: 'Kopyalandı' })).toBeVisible();
  expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(words.join(' '));
  const open = page.getByRole('button', { name: 'Kasayı aç' });
  await expect(open).toBeDisabled();
  await shot(page, testInfo, '3-recovery-phrase.png');
  await page.getByLabel('Kurtarma ifadesini güvenli bir yere yazdım.').check();
  await open.click();

  await expect(page.getByText('KASA AÇIK')).toBeVisible();
  await expect(page.getByText('Henüz sohbet yok. “Yeni yerel sohbet” ile başlayın.')).toBeVisible();
  await expect(page.getByRole('heading', { name: 'Yeni sohbet' })).toBeVisible();
  await expect(page.getByText('Henüz kaydedilmedi · ilk mesajla oluşur')).toBeVisible();
  await expect(page.getByText('Bu sohbet boş')).toBeVisible();
  await shot(page, testInfo, '4-workspace-empty.png');

  // A keychain vault opens by itself when the page starts.
  await page.reload();
  await expect(page.getByText('KASA AÇIK')).toBeVisible();

  await lockFromMenu(page);
  await expect(page.getByRole('heading', { name: 'Kasa kilitli' })).toBeVisible();
  await shot(page, testInfo, '5-keychain-prompt.png');
  await page.getByRole('button', { name: 'Kasayı aç' }).click();
  await expect(page.getByText('KASA AÇIK')).toBeVisible();

  // The recovery phrase unlocks too.
  await lockFromMenu(page);
  await page.getByRole('button', { name: 'Kurtarma ifadesiyle aç' }).click();
  await expect(page.getByRole('heading', { name: 'Kasanızı açın' })).toBeVisible();
  await expect(page.getByRole('button', { name: /Parolamı unuttum/ })).toHaveCount(0);
  await page.getByPlaceholder('on iki kelimeyi boşlukla ayırarak yazın').fill(`  ${words.join(' ')}\n`);
  await shot(page, testInfo, '6-recovery-entry.png');
  await page.getByRole('button', { name: 'Kasayı aç' }).click();
  await expect(page.getByText('KASA AÇIK')).toBeVisible();
});

test('password vault: unlock form, wrong password keeps the field, right one opens', async ({ page, server }, testInfo) => {
  await page.goto(server.url);
  await createVault(page, 'doğru-parola-1');
  await lockFromMenu(page);

  await expect(page.getByRole('heading', { name: 'Kasanızı açın' })).toBeVisible();
  await expect(page.getByText('Kasa ana parolanızla şifrelendi. Parola yalnızca bu cihazda doğrulanır.')).toBeVisible();
  const field = page.getByPlaceholder('Ana parola');
  await expect(field).toBeFocused();
  await expect(page.getByRole('button', { name: 'Kasayı aç' })).toBeDisabled();
  await field.fill('yanlış-parola');
  await field.press('Enter');
  const errorBox = page.getByRole('alert');
  await expect(errorBox).toBeVisible();
  // The core's own text, verbatim: the same text the command answers.
  const coreText = await failureOf(page, 'vault_unlock_with_password', { password: 'yanlış-parola' });
  await expect(errorBox).toHaveText(coreText);
  await expect(field).toHaveValue('yanlış-parola');
  await shot(page, testInfo, '1-unlock-wrong-password.png');

  await page.getByRole('button', { name: 'Parolamı unuttum — kurtarma ifadesi' }).click();
  await expect(page.getByPlaceholder('on iki kelimeyi boşlukla ayırarak yazın')).toBeVisible();
  await page.getByRole('button', { name: 'Parolayla aç' }).click();

  await field.fill('doğru-parola-1');
  await page.getByRole('button', { name: 'Kasayı aç' }).click();
  await expect(page.getByText('KASA AÇIK')).toBeVisible();
});

test('restore takes the recovery phrase; a refused file leaves setup open for another file', async ({ page, server }, testInfo) => {
  const dir = dirname(server.dataDir);
  const own = join(dir, 'kendi.orvanekasa');
  const other = join(dir, 'baska.orvanekasa');
  const notAVault = join(dir, 'kib.orvanekasa');
  writeFileSync(notAVault, 'x'.repeat(1024));
  // The panels answer in the order they open: two backups made through the core, then the
  // page's restores (a cancelled panel, a file that is not a vault, the other vault's
  // backup, this vault's backup).
  writeFileSync(server.dialogAnswers, [other, own, '', notAVault, other, own].map((l) => `${l}\n`).join(''));
  await page.goto(server.url);
  const backUpAndRemove = async (title: string): Promise<string> => {
    const created = await call<{ recoveryPhrase: string[] }>(page, 'vault_create', { password: null });
    await call(page, 'conversation_create', { title });
    await call(page, 'vault_backup');
    await call(page, 'vault_lock');
    for (const name of ['vault.db', 'vault.db-wal', 'vault.db-shm', 'vault.key.json']) {
      rmSync(join(server.dataDir, name), { force: true });
    }
    return created.recoveryPhrase.join(' ');
  };
  await backUpAndRemove('Başka kasanın sohbeti');
  const phrase = await backUpAndRemove('Geri gelen sohbet');
  await page.reload();

  await page.getByRole('button', { name: 'Yedekten geri yükle' }).click();
  const field = page.getByPlaceholder('on iki kelimeyi boşlukla ayırarak yazın');
  const restore = page.getByRole('button', { name: 'Yedeği seç ve geri yükle' });
  await expect(restore).toBeDisabled();
  const alert = page.getByRole('alert');
  // A phrase that is not one is refused before the panel opens.
  await field.fill('bir iki üç');
  await restore.click();
  await expect(alert).toContainText('Kurtarma ifadesi geçersiz');
  await field.fill(phrase);
  await restore.click();
  await expect(alert).toHaveCount(0);
  for (const refusal of ['dosya bir kasa yedeği değil', 'Bu kurtarma ifadesi seçilen dosyayı açmıyor']) {
    await restore.click();
    await expect(alert).toContainText(refusal);
    // Nothing was put in place: another file can be tried, or a vault created.
    expect(await call<{ exists: boolean }>(page, 'vault_status')).toMatchObject({ exists: false });
    await expect(page.getByRole('button', { name: 'Kasayı oluştur ve başla' })).toBeEnabled();
    await expect(field).toHaveValue(phrase);
  }
  await shot(page, testInfo, '1-restore-refused.png');
  await restore.click();
  await expect(page.getByText('KASA AÇIK')).toBeVisible();
  await expect(page.getByText('Geri gelen sohbet').first()).toBeVisible();
});

test('without a bridge the page says so and calls nothing', async ({ page, server }) => {
  const requests: string[] = [];
  page.on('request', (r) => {
    if (r.url().includes('/ipc/')) requests.push(r.url());
  });
  await page.goto(server.url.replace(/#.*$/, ''));
  await expect(page.getByText('Komut köprüsü bulunamadı: bu sayfa yalnızca Orvane AI Masaüstü içinde çalışır.')).toBeVisible();
  expect(requests).toEqual([]);
});

test('a keychain vault whose key is gone comes up in recovery entry and opens with the phrase', async ({ page, server }, testInfo) => {
  await page.goto(server.url);
  const words = await createVault(page, null);
  await lockFromMenu(page);
  await expect(page.getByRole('heading', { name: 'Kasa kilitli' })).toBeVisible();
  execFileSync('secret-tool', ['clear', 'service', 'com.orvane.kasa', 'account', 'vault-key']);

  await page.reload();
  await expect(page.getByRole('heading', { name: 'Kasanızı açın' })).toBeVisible();
  await expect(page.getByText('Kasa anahtarı bu cihazda bulunamadı. 12 kelimelik kurtarma ifadenizi girerek kasayı açabilirsiniz.')).toBeVisible();
  await expect(page.getByRole('alert')).toHaveCount(0);
  await expect(page.getByRole('button', { name: /Parolamı unuttum/ })).toHaveCount(0);
  await shot(page, testInfo, '1-recovery-after-lost-key.png');
  await page.getByPlaceholder('on iki kelimeyi boşlukla ayırarak yazın').fill(words.join(' '));
  await page.getByRole('button', { name: 'Kasayı aç' }).click();
  await expect(page.getByText('KASA AÇIK')).toBeVisible();
});

test('wrong passwords cost a countdown; phrase errors, the password rule and a damaged key file speak Turkish', async ({ page, server }, testInfo) => {
  await page.goto(server.url);
  // The page counts a password as the core does (code points) and shows the core's text.
  await page.getByRole('switch', { name: 'Ek ana parola' }).click();
  await page.getByPlaceholder('Ana parola (en az 8 karakter)').fill('😀😀😀😀');
  await page.getByPlaceholder('Parolayı tekrar yazın').fill('😀😀😀😀');
  const coreRule = await failureOf(page, 'vault_create', { password: '😀😀😀😀' });
  await expect(page.getByText(coreRule)).toBeVisible();
  await expect(page.getByRole('button', { name: 'Kasayı oluştur ve başla' })).toBeDisabled();
  await page.getByRole('switch', { name: 'Ek ana parola' }).click();
  const words = await createVault(page, 'doğru-parola-1');
  await lockFromMenu(page);

  const field = page.getByPlaceholder('Ana parola');
  const open = page.getByRole('button', { name: 'Kasayı aç' });
  for (let i = 0; i < 5; i++) {
    await field.fill(`yanlış-${i}`);
    await open.click();
    await expect(page.getByRole('alert')).toHaveText('Kasa açılamadı — anahtar veya parola hatalı.');
  }
  const countdown = page.getByRole('status');
  await expect(countdown).toHaveText('Çok fazla hatalı deneme. Yeniden denemek için 1 saniye bekleyin.');
  await expect(open).toBeDisabled();
  await shot(page, testInfo, '1-countdown.png');
  await expect(countdown).toHaveCount(0);
  await expect(open).toBeEnabled();

  // Forgotten password: the phrase, with Turkish errors counted from 1, in any case and spacing.
  await page.getByRole('button', { name: 'Parolamı unuttum — kurtarma ifadesi' }).click();
  await expect(page.getByText(/^Parolanızı unuttuysanız kasayı 12 kelimelik kurtarma ifadenizle açabilirsiniz\./)).toBeVisible();
  const phrase = page.getByPlaceholder('on iki kelimeyi boşlukla ayırarak yazın');
  await phrase.fill(`${words.slice(0, 3).join(' ')} yanlış ${words.slice(4).join(' ')}`);
  await open.click();
  await expect(page.getByRole('alert')).toHaveText(
    'Kurtarma ifadesi geçersiz: 4. kelime kurtarma ifadesi kelime listesinde yok. Yazımını kontrol edin.',
  );
  await shot(page, testInfo, '2-phrase-error.png');
  await phrase.fill(`  ${words.map((w) => w.toUpperCase()).join('   ')} \n`);
  await open.click();
  await expect(page.getByText('KASA AÇIK')).toBeVisible();

  // A damaged key file: the core's Turkish explanation and the phrase, instead of a parser message.
  await lockFromMenu(page);
  writeFileSync(join(server.dataDir, 'vault.key.json'), '{ bozuk');
  await page.reload();
  await expect(page.getByText(/^Kasa anahtar dosyası \(vault\.key\.json\) bozuk\. Kasayı 12 kelimelik kurtarma ifadenizle/)).toBeVisible();
  await expect(page.getByPlaceholder('Ana parola')).toHaveCount(0);
  await expect(page.getByRole('button', { name: /Parolamı unuttum/ })).toHaveCount(0);
  await shot(page, testInfo, '3-damaged-key-file.png');
  await phrase.fill(words.join(' '));
  await open.click();
  // The vault had a master password: nothing goes to the keychain until the user chooses,
  // and a new master password is the first choice.
  await expect(page.getByRole('heading', { name: 'Kasa açıldı — anahtarı nasıl saklayalım?' })).toBeVisible();
  const newPassword = page.getByRole('textbox', { name: 'Yeni ana parola (en az 8 karakter)' });
  await expect(newPassword).toBeFocused();
  await newPassword.fill('yeni-bir-parola-2');
  await page.getByRole('textbox', { name: 'Parolayı tekrar yazın' }).fill('yeni-bir-parola-2');
  await page.keyboard.press('Enter');
  await expect(page.getByText('KASA AÇIK')).toBeVisible();
  expect(await call<{ mode: string }>(page, 'vault_status')).toMatchObject({ mode: 'password' });
});

test.describe('without a Secret Service', () => {
  test.use({ serverEnv: { DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/orvane-e2e-bus' } });
  test('keychain mode explains why it cannot be used; a master password works', async ({ page, server }, testInfo) => {
    await page.goto(server.url);
    await page.getByRole('button', { name: 'Kasayı oluştur ve başla' }).click();
    await expect(page.getByRole('alert')).toHaveText(
      'Anahtar zinciri hatası: sistemin anahtar deposuna (Secret Service) ulaşılamadı. Oturumunuzda GNOME Anahtarlık ya da KWallet çalışmıyor olabilir; anahtar deposu olmadan kasa ana parolayla kullanılabilir.',
    );
    await shot(page, testInfo, '1-no-secret-service.png');
    expect(await call<{ exists: boolean }>(page, 'vault_status')).toMatchObject({ exists: false });
    await createVault(page, 'yalnız-parola-1');
    await lockFromMenu(page);
    await page.getByPlaceholder('Ana parola').fill('yalnız-parola-1');
    await page.getByRole('button', { name: 'Kasayı aç' }).click();
    await expect(page.getByText('KASA AÇIK')).toBeVisible();
  });
});
