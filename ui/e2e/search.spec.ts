import { call, createVault, expect, shot, test } from './fixtures';

// Conversations whose titles hold none of the searched words: only the core, which reads
// the messages in the vault, can find them.
const CONVERSATIONS = [
  { title: 'Tapu iptali', message: 'Davacı Ayşe IŞIK, tapunun iptalini istiyor.' },
  { title: 'Ücret alacağı', message: 'Tanık Çağrı Güneş fazla mesaiyi doğruladı.' },
  { title: 'Kira tespiti', message: 'Kiracı sözleşmeyi yeniledi.' },
];

const SEARCHES = [
  { query: 'isik', titles: ['Tapu iptali'], match: 'IŞIK' },
  { query: 'CAGRI GUNES', titles: ['Ücret alacağı'], match: 'Çağrı Güneş' },
  { query: 'sözleşme', titles: ['Kira tespiti'], match: 'sözleşme' },
  { query: 'ucret', titles: ['Ücret alacağı'], match: null },
];

test('search finds conversations by their message text, folded the Turkish way', async ({ page, server }, testInfo) => {
  await page.goto(server.url);
  await createVault(page, null);
  for (const { title, message } of CONVERSATIONS) {
    const id = await call<string>(page, 'conversation_create', { title });
    await call(page, 'message_append', { conversationId: id, role: 'user', content: message });
  }
  await page.reload();
  await expect(page.getByText('KASA AÇIK')).toBeVisible();
  const rows = page.locator('.conv-row');
  await expect(rows).toHaveCount(3);

  const search = page.getByPlaceholder('Sohbetlerde ara');
  for (const { query, titles, match } of SEARCHES) {
    await search.fill(query);
    await expect(rows.locator('.conv-row__title'), query).toHaveText(titles);
    const snippet = rows.first().getByTestId('search-snippet');
    if (match === null) {
      await expect(snippet, query).toHaveCount(0);
    } else {
      await expect(snippet.locator('mark'), query).toHaveText(match);
    }
  }
  await search.fill('isik');
  await expect(rows.getByTestId('search-snippet')).toHaveText('Davacı Ayşe IŞIK, tapunun iptalini istiyor.');
  await shot(page, testInfo, 'search-by-message.png');

  // Opening the conversation found shows the message; clearing the search shows them all.
  await rows.first().locator('.conv-row__main').click();
  await expect(page.locator('.pane__title')).toHaveText('Tapu iptali');
  await search.fill('');
  await expect(rows).toHaveCount(3);
  await expect(rows.getByTestId('search-snippet')).toHaveCount(0);
});
