import { test as base, expect, type Page, type TestInfo } from '@playwright/test';
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

/** A running `orvane serve` on a fresh data directory. */
export interface Server {
  url: string;
  dataDir: string;
  /** Lines the file dialogs answer with, in order (an empty line cancels). */
  dialogAnswers: string;
}

async function startServer(
  dialogLines: string[],
  serverEnv: Record<string, string>,
): Promise<{ server: Server; child: ChildProcess; root: string }> {
  const bin = process.env.ORVANE_BIN;
  if (!bin) throw new Error('ORVANE_BIN must name the orvane executable');
  const root = mkdtempSync(join(tmpdir(), 'orvane-e2e-'));
  const dataDir = join(root, 'data');
  const dialogAnswers = join(root, 'dialog-answers.txt');
  writeFileSync(dialogAnswers, dialogLines.map((l) => `${l}\n`).join(''));
  const child = spawn(bin, ['serve', '--data-dir', dataDir, '--port', '0', '--dialog-answers', dialogAnswers], {
    stdio: ['ignore', 'pipe', 'inherit'],
    env: { ...process.env, ...serverEnv },
  });
  const url = await new Promise<string>((resolve, reject) => {
    const lines = createInterface({ input: child.stdout! });
    lines.once('line', (line) => resolve(line.trim()));
    child.once('exit', (code) => reject(new Error(`orvane serve ended early (${code})`)));
  });
  return { server: { url, dataDir, dialogAnswers }, child, root };
}

export const test = base.extend<{ dialogLines: string[]; serverEnv: Record<string, string>; server: Server }>({
  dialogLines: [[], { option: true }],
  /** Extra environment of `orvane serve` (for example a session bus that is not there). */
  serverEnv: [{}, { option: true }],
  server: async ({ dialogLines, serverEnv }, use) => {
    const { server, child, root } = await startServer(dialogLines, serverEnv);
    try {
      await use(server);
    } finally {
      child.kill('SIGTERM');
      await new Promise((r) => (child.exitCode !== null ? r(null) : child.once('exit', r)));
      rmSync(root, { recursive: true, force: true });
    }
  },
});

export { expect };

async function callRaw(page: Page, command: string, args: Record<string, unknown>): Promise<{ ok: boolean; value: unknown }> {
  return page.evaluate(
    async ([cmd, body]) => {
      const token = sessionStorage.getItem('orvane.token');
      const res = await fetch(`/ipc/${cmd}`, {
        method: 'POST',
        headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
        body: JSON.stringify(body),
      });
      return { ok: res.ok, value: await res.json() };
    },
    [command, args] as const,
  );
}

/** Calls a command of the core from inside the page, with the page's own token. */
export async function call<T = unknown>(page: Page, command: string, args: Record<string, unknown> = {}): Promise<T> {
  const { ok, value } = await callRaw(page, command, args);
  if (!ok) throw new Error(`${command} failed: ${String(value)}`);
  return value as T;
}

/** The error text a command fails with (it must fail). */
export async function failureOf(page: Page, command: string, args: Record<string, unknown> = {}): Promise<string> {
  const { ok, value } = await callRaw(page, command, args);
  if (ok) throw new Error(`${command} unexpectedly succeeded`);
  return String(value);
}

/** Walks the first start: setup (with or without a password), recovery phrase, workspace. */
export async function createVault(page: Page, password: string | null): Promise<string[]> {
  await expect(page.getByRole('heading', { name: 'Kasanızı oluşturun' })).toBeVisible();
  if (password !== null) {
    await page.getByRole('switch', { name: 'Ek ana parola' }).click();
    await page.getByPlaceholder('Ana parola (en az 8 karakter)').fill(password);
    await page.getByPlaceholder('Parolayı tekrar yazın').fill(password);
  }
  await page.getByRole('button', { name: 'Kasayı oluştur ve başla' }).click();
  await expect(page.getByRole('heading', { name: 'Bu 12 kelimeyi yazın' })).toBeVisible();
  const words = await page.locator('.phrase-grid__word').allTextContents();
  await page.getByLabel('Kurtarma ifadesini güvenli bir yere yazdım.').check();
  await page.getByRole('button', { name: 'Kasayı aç' }).click();
  await expect(page.getByText('KASA AÇIK')).toBeVisible();
  return words;
}

export async function lockFromMenu(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Hesap menüsü' }).click();
  await page.getByRole('menuitem', { name: 'Kasayı kilitle' }).click();
}

/** Leaves a screenshot of the page in the test's output folder, with transitions finished. */
export async function shot(page: Page, testInfo: TestInfo, name: string): Promise<void> {
  await page.screenshot({ path: testInfo.outputPath(name), animations: 'disabled' });
}

/** Drops a file onto the window the way a file manager does. */
export async function dropFile(page: Page, name: string, text: string): Promise<void> {
  const transfer = await page.evaluateHandle(
    ([fileName, content]) => {
      const data = new DataTransfer();
      data.items.add(new File([content], fileName, { type: 'text/plain' }));
      return data;
    },
    [name, text] as const,
  );
  await page.dispatchEvent('.composer', 'dragover', { dataTransfer: transfer });
  await page.dispatchEvent('.composer', 'drop', { dataTransfer: transfer });
}
