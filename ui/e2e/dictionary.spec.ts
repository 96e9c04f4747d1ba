import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from '@playwright/test';
import { call, createVault, expect, shot, test } from './fixtures';

interface Item {
  value: string;
  kind: string;
}

const files = mkdtempSync(join(tmpdir(), 'orvane-dictionary-'));
const exported = join(files, 'sozluk.csv');
const imported = join(files, 'gelen.csv');
// The panels answer: the export's save path, then the import's open path.
test.use({ dialogLines: [exported, imported] });
test.afterAll(() => rmSync(files, { recursive: true, force: true }));

async function openDictionary(page: Page) {
  await page.getByRole('button', { name: 'Ayarlar' }).click();
  const panel = page.getByRole('dialog', { name: 'Ayarlar' });
  await expect(panel.getByText('Taraf adları sözlüğü')).toBeVisible();
  return panel;
}

/** The bytes of a text in Windows-1254, the code page of Turkish Windows. */
function windows1254(text: string): Buffer {
  const turkish: Record<string, number> = {
    Ç: 0xc7, ç: 0xe7, Ğ: 0xd0, ğ: 0xf0, İ: 0xdd, ı: 0xfd, Ö: 0xd6, ö: 0xf6, Ş: 0xde, ş: 0xfe, Ü: 0xdc, ü: 0xfc,
  };
  return Buffer.from([...text].map((c) => turkish[c] ?? c.charCodeAt(0)));
}

test('dictionary lists: paste with a preview, search and filter, change a kind, CSV out and in', async ({ page, server }, testInfo) => {
  await page.goto(server.url);
  await createVault(page, null);
  await call(page, 'dictionary_add', { value: 'Ayşe Işık', kind: 'kisi' });
  // The page reads the dictionary when the vault opens.
  await page.reload();
  await expect(page.getByText('KASA AÇIK')).toBeVisible();
  const panel = await openDictionary(page);

  // Paste a spreadsheet column: empty lines, a name already there and a repeat are skipped.
  await panel.getByRole('button', { name: 'Liste yapıştır' }).click();
  await panel
    .getByRole('textbox', { name: 'Eklenecek adlar, her satıra bir ad' })
    .fill('Mehmet Öz\tKişi\n\nAYŞE IŞIK\nKuzey Lojistik A.Ş.;Kurum\nmehmet öz\nÇağrı Güneş\n');
  await expect(panel.getByTestId('to-add')).toHaveText('Eklenecek: 3');
  await expect(panel.getByTestId('to-skip')).toHaveText('Atlanacak: 3');
  for (const line of ['2. satır boş satır', '3. satır: AYŞE IŞIK zaten sözlükte', '5. satır: mehmet öz listede tekrar']) {
    await expect(panel.getByText(line)).toBeVisible();
  }
  await shot(page, testInfo, 'dictionary-paste-preview.png');
  await panel.getByRole('button', { name: '3 adı ekle' }).click();
  await expect(panel.getByText('3 ad sözlüğe eklendi.')).toBeVisible();
  await expect(panel.locator('.party-chip')).toHaveCount(4);

  // Search folds the Turkish way; the filter shows one kind.
  const searches = [
    { query: 'isik', kind: 'all', shown: ['Ayşe Işık'] },
    { query: 'CAGRI', kind: 'all', shown: ['Çağrı Güneş'] },
    { query: '', kind: 'kurum', shown: [] },
    { query: '', kind: 'kisi', shown: ['Ayşe Işık', 'Mehmet Öz', 'Kuzey Lojistik A.Ş.', 'Çağrı Güneş'] },
  ];
  for (const { query, kind, shown } of searches) {
    await panel.getByRole('searchbox', { name: 'Sözlükte ara' }).fill(query);
    await panel.getByRole('combobox', { name: 'Türe göre süz' }).selectOption(kind);
    await expect(panel.locator('.party-chip__value'), `${query}/${kind}`).toHaveText(shown);
  }

  // Pasted with the list's kind, the company is put right in its row.
  await panel.getByRole('combobox', { name: 'Kuzey Lojistik A.Ş. türü' }).selectOption('kurum');
  await expect(panel.locator('.party-chip__value')).toHaveText(['Ayşe Işık', 'Mehmet Öz', 'Çağrı Güneş']);
  await expect
    .poll(() => call<Item[]>(page, 'dictionary_list'))
    .toContainEqual({ value: 'Kuzey Lojistik A.Ş.', kind: 'kurum' });
  await panel.getByRole('combobox', { name: 'Türe göre süz' }).selectOption('all');

  // Export: a spreadsheet-ready file with a byte-order mark and a header.
  await panel.getByRole('button', { name: 'CSV dışa aktar' }).click();
  await expect(panel.getByText(`4 ad dışa aktarıldı: ${exported}`)).toBeVisible();
  expect(readFileSync(exported, 'utf8')).toBe(
    '\uFEFFAd;Tür\r\nAyşe Işık;Kişi\r\nMehmet Öz;Kişi\r\nKuzey Lojistik A.Ş.;Kurum\r\nÇağrı Güneş;Kişi\r\n',
  );

  // Import of a file Excel saved on Turkish Windows (Windows-1254, semicolons): the file's
  // kinds are kept ("Şirket" is a company), what is there already is skipped, and a row of
  // an unknown kind is refused with its row number.
  writeFileSync(imported, windows1254('Ad;Tür\r\nZeynep Kaya;Kişi\r\nÖzgür İnşaat Ltd.;Şirket\r\nMehmet Öz;Kişi\r\nCan Er;Avukat\r\n'));
  await panel.getByRole('button', { name: 'CSV içe aktar' }).click();
  await expect(panel.getByRole('region', { name: 'Dosyadan: gelen.csv' })).toBeVisible();
  await expect(panel.getByTestId('to-add')).toHaveText('Eklenecek: 2');
  await expect(panel.getByTestId('to-skip')).toHaveText('Atlanacak: 2');
  await expect(panel.getByText('bilinmeyen tür: “Kişi” ya da “Kurum” olmalı')).toBeVisible();
  await panel.getByRole('button', { name: '2 adı ekle' }).click();
  await expect
    .poll(() => call<Item[]>(page, 'dictionary_list'))
    .toEqual(expect.arrayContaining([{ value: 'Zeynep Kaya', kind: 'kisi' }, { value: 'Özgür İnşaat Ltd.', kind: 'kurum' }]));
  await expect(panel.locator('.party-chip')).toHaveCount(6);
});

test('five thousand names are shown a page at a time and stay searchable', async ({ page, server }) => {
  await page.goto(server.url);
  await createVault(page, null);
  const entries = Array.from({ length: 5000 }, (_, i) => ({ value: `Taraf ${i + 1}`, kind: i % 2 ? 'kurum' : 'kisi' }));
  expect(await call(page, 'dictionary_add_many', { entries })).toEqual({ added: 5000, skipped: 0 });
  await page.reload();
  await expect(page.getByText('KASA AÇIK')).toBeVisible();

  // A figure for the notes, not a limit: from the click on "Ayarlar" to the first page of
  // names on screen, measured inside the page.
  const shownAfter = await page.evaluate(
    () =>
      new Promise<number>((resolve) => {
        const start = performance.now();
        const seen = () => document.querySelector('.dictionary__range') !== null;
        new MutationObserver((_, observer) => {
          if (!seen()) return;
          observer.disconnect();
          requestAnimationFrame(() => resolve(performance.now() - start));
        }).observe(document.body, { childList: true, subtree: true });
        [...document.querySelectorAll<HTMLButtonElement>('.rail__item')].find((b) => b.textContent === 'Ayarlar')?.click();
      }),
  );
  console.log(`dictionary of 5,000: first page on screen ${shownAfter.toFixed(0)} ms after the click`);
  const panel = page.getByRole('dialog', { name: 'Ayarlar' });
  const range = panel.locator('.dictionary__range');
  await expect(range).toHaveText('1–100 / 5.000 ad');
  await expect(panel.locator('.party-chip')).toHaveCount(100);
  await panel.getByRole('button', { name: 'Sonraki sayfa' }).click();
  await expect(range).toHaveText('101–200 / 5.000 ad');
  await expect(panel.locator('.party-chip__value').first()).toHaveText('Taraf 101');

  await panel.getByRole('searchbox', { name: 'Sözlükte ara' }).fill('taraf 4999');
  await expect(panel.locator('.party-chip__value')).toHaveText(['Taraf 4999']);
  await panel.getByRole('button', { name: 'Taraf 4999 adını sözlükten çıkar' }).click();
  await expect(panel.getByText('Aramaya uyan ad yok.')).toBeVisible();
  await panel.getByRole('searchbox', { name: 'Sözlükte ara' }).fill('');
  await expect(range).toHaveText('1–100 / 4.999 ad');
});
