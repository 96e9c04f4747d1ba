// The page's speed in a real browser against `orvane serve`: how long a 5,000-message
// conversation takes to open, and how long the composer takes to mark what will be masked in
// a 40,000-character draft with a 10,000-name dictionary. Prints figures; asserts nothing
// about time (run by `make bench`, never by `make test`).
import type { Page } from '@playwright/test';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { LiveSpan } from '../src/bridge';
import { MESSAGE_PAGE } from '../src/chat/messagePages';
import { editWindow, namesOutside } from '../src/composer/markWindow';
import { call, createVault, expect, test } from '../e2e/fixtures';

const RUNS = 7;

/** The names and the draft of the composer's benchmark, the same as the window's (bench/window/mark_draft.js). */
function markDraft(): { names: string[]; draft: string } {
  const script = readFileSync(fileURLToPath(new URL('../../bench/window/mark_draft.js', import.meta.url)), 'utf8');
  // The file is a script whose value is its last expression; an indirect eval runs it on its own.
  return (0, eval)(script) as { names: string[]; draft: string };
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function report(name: string, values: number[]): void {
  const max = Math.max(...values);
  console.log(`${name}: median ${median(values).toFixed(1)} ms, max ${max.toFixed(1)} ms over ${values.length} runs`);
}

/** Many core calls from inside the page, a batch at a time, without a round trip per call. */
async function callMany(page: Page, command: string, argsList: Record<string, unknown>[]): Promise<void> {
  await page.evaluate(
    async ([cmd, list]) => {
      const token = sessionStorage.getItem('orvane.token');
      for (const body of list) {
        const res = await fetch(`/ipc/${cmd}`, {
          method: 'POST',
          headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
          body: JSON.stringify(body),
        });
        if (!res.ok) throw new Error(`${cmd}: ${await res.text()}`);
      }
    },
    [command, argsList] as const,
  );
}

/** From a click on the conversation's row until its newest message is on screen, in the page's clock. */
function openTime(page: Page, title: string, newest: string): Promise<number> {
  return page.evaluate(
    ([t, last]) =>
      new Promise<number>((resolve) => {
        const row = [...document.querySelectorAll<HTMLButtonElement>('.conv-row__main')].find((b) => b.textContent?.includes(t))!;
        const start = performance.now();
        row.click();
        const check = () => {
          const bubbles = document.querySelectorAll('.msg__bubble');
          if (bubbles.length > 0 && bubbles[bubbles.length - 1].textContent === last) resolve(performance.now() - start);
          else requestAnimationFrame(check);
        };
        requestAnimationFrame(check);
      }),
    [title, newest] as const,
  );
}

test.setTimeout(15 * 60_000);

test('a 5,000-message conversation opens at its newest message', async ({ page, server }) => {
  await page.goto(server.url);
  await createVault(page, null);
  const long = await call<string>(page, 'conversation_create', { title: 'Uzun dosya' });
  await call<string>(page, 'conversation_create', { title: 'Kısa dosya' });
  const messages = Array.from({ length: 5000 }, (_, i) => {
    const content = `Mesaj ${i + 1}: dilekçenin ${i % 40 + 1}. maddesine ilişkin not, bilirkişi raporuna atıf ve süre hesabı.`;
    return { conversationId: long, role: i % 2 === 0 ? 'user' : 'assistant', content, sentContent: content };
  });
  // Every message a user message, so that the newest one sits in a bubble.
  messages[4999].role = 'user';
  await callMany(page, 'message_append', messages);
  await page.reload();
  await expect(page.getByText('KASA AÇIK')).toBeVisible();
  const times: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    await page.locator('.conv-row__main', { hasText: 'Kısa dosya' }).click();
    await expect(page.locator('.pane__title')).toHaveText('Kısa dosya');
    times.push(await openTime(page, 'Uzun dosya', messages[4999].content));
  }
  report('open 5,000 messages (click to newest message on screen)', times);

  // The core's share: the two questions the page asks on opening (its newest page and the
  // mapping table), straight from the page; and, to compare, the whole list in one answer.
  const core = (page_: Record<string, unknown> | null) =>
    page.evaluate(
      async ([conversationId, pageArg]) => {
        const token = sessionStorage.getItem('orvane.token');
        const ask = (cmd: string, body: Record<string, unknown>) =>
          fetch(`/ipc/${cmd}`, {
            method: 'POST',
            headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
            body: JSON.stringify({ conversationId, ...body }),
          }).then((res) => res.json());
        const times: number[] = [];
        for (let i = 0; i < 7; i++) {
          const start = performance.now();
          await Promise.all([ask('message_list', pageArg ? { page: pageArg } : {}), ask('mapping_table', {})]);
          times.push(performance.now() - start);
        }
        return times;
      },
      [long, page_] as const,
    );
  report(`  of which message_list (newest ${MESSAGE_PAGE}) and mapping_table round trip (answers parsed)`, await core({ limit: MESSAGE_PAGE }));
  report('  for comparison, the whole list and mapping_table round trip', await core(null));

  // Scrolled to the top: the page before the oldest loaded one comes in above.
  const older: number[] = [];
  for (let run = 0; run < RUNS; run++) {
    await page.locator('.conv-row__main', { hasText: 'Kısa dosya' }).click();
    await expect(page.locator('.pane__title')).toHaveText('Kısa dosya');
    await openTime(page, 'Uzun dosya', messages[4999].content);
    older.push(
      await page.evaluate(
        (want) =>
          new Promise<number>((resolve) => {
            const list = document.querySelector<HTMLElement>('.pane__messages')!;
            const start = performance.now();
            // One step up shows the rest of the loaded page and asks for the older one.
            list.scrollTop = 0;
            const check = () => {
              if (document.querySelectorAll('.msg').length >= want) resolve(performance.now() - start);
              else requestAnimationFrame(check);
            };
            requestAnimationFrame(check);
          }),
        MESSAGE_PAGE + 1,
      ),
    );
  }
  report(`scroll to the top until message ${MESSAGE_PAGE + 1} from the end is on the page`, older);
});

test('the composer marks a 40,000-character draft with a 10,000-name dictionary', async ({ page, server }) => {
  await page.goto(server.url);
  await createVault(page, null);
  const { names, draft } = markDraft();
  await call(page, 'dictionary_add_many', { entries: names.map((value) => ({ value, kind: 'kisi' })) });
  expect((await call<unknown[]>(page, 'dictionary_list')).length).toBe(10_000);

  const field = page.getByRole('textbox', { name: 'Mesaj' });
  await field.fill(draft);
  const measures = (name: string) => page.evaluate((n) => performance.getEntriesByName(n).map((e) => e.duration), name);
  await expect.poll(async () => (await measures('orvane:live-marks')).length).toBeGreaterThan(0);
  for (let run = 1; run <= 2 * RUNS; run++) {
    await field.press('End');
    await field.pressSequentially('x');
    await expect.poll(async () => (await measures('orvane:live-marks:frame')).length).toBeGreaterThan(run);
  }
  const marks = await page.locator('.composer__marks mark').count();
  const [whole, ...updates] = await measures('orvane:live-marks');
  console.log(`composer marks of the whole draft, first answer (${draft.length} characters, ${marks} marks): ${whole.toFixed(1)} ms`);
  report('composer marks update after one typed character (question to marks laid out on the page)', updates);
  report("  of which the page's work (answer to marks laid out)", (await measures('orvane:live-marks:page')).slice(1));
  report("  question to the next frame (adds the wait for the display's refresh)", (await measures('orvane:live-marks:frame')).slice(1));

  // The core's share: the questions asked straight from the page, about the whole draft and
  // the one a character typed at its end asks (the paragraphs around the edit, with the
  // person names marked in the rest of the draft).
  const roundTrip = (body: Record<string, unknown>) =>
    page.evaluate(async (b) => {
      const token = sessionStorage.getItem('orvane.token');
      const times: number[] = [];
      for (let i = 0; i < 7; i++) {
        const start = performance.now();
        const res = await fetch('/ipc/masking_spans', {
          method: 'POST',
          headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
          body: JSON.stringify(b),
        });
        await res.json();
        times.push(performance.now() - start);
      }
      return times;
    }, body);
  report('  masking_spans round trip, whole draft', await roundTrip({ text: draft }));
  const spans = await call<LiveSpan[]>(page, 'masking_spans', { text: draft });
  const typed = `${draft}x`;
  const edit = editWindow(draft, typed)!;
  const known = namesOutside(draft, spans, edit.start, edit.oldEnd);
  report(
    `  masking_spans round trip, the question after a typed character (${edit.end - edit.start} characters, ${known.length} known names)`,
    await roundTrip({ text: typed.slice(edit.start, edit.end), known }),
  );
  report('  for comparison, the same without the known names', await roundTrip({ text: typed.slice(edit.start, edit.end) }));
});
