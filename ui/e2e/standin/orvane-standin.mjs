#!/usr/bin/env node
// A small in-memory stand-in of `orvane serve` for working on the page while the real bridge
// is not available: same command line, same first output line, same HTTP contract. It keeps
// nothing on disk and masks only dictionary-free e-mail addresses and the names it is told.
//   orvane-standin.mjs serve [--data-dir DIR] [--port N] [--dialog-answers FILE]
import { createServer } from 'node:http';
import { randomBytes, randomUUID } from 'node:crypto';
import { readFileSync, existsSync } from 'node:fs';
import { extname, join, normalize, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const port = Number(opt('--port', '0'));
const answersFile = opt('--dialog-answers', null);
const dialogAnswers = answersFile && existsSync(answersFile) ? readFileSync(answersFile, 'utf8').split('\n') : [];
const dist = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'dist');
const token = randomBytes(32).toString('base64url');

const WORDS = 'abandon ability able about above absent absorb abstract absurd abuse access accident'.split(' ');
const core = {
  vault: null, // { mode, password }
  unlocked: false,
  conversations: [],
  messages: new Map(),
  mappings: new Map(),
  dictionary: [],
  settings: { enabled: true, rules: { tckn: true, vkn: true, tel: true, esas: true, kisi: true, kurum: true, adres: false }, askBeforeSend: true },
  autoLock: 0,
};
const now = () => new Date().toISOString().replace('Z', '+00:00');
class Fail extends Error {}
const locked = () => {
  if (!core.unlocked) throw new Fail('Kasa kilitli.');
};
function mask(conversationId, text) {
  const table = core.mappings.get(conversationId) ?? [];
  let masked = text;
  const values = [...core.dictionary.map((d) => d.value), ...(text.match(/[\w.]+@[\w.]+/g) ?? [])];
  for (const value of values) {
    if (!masked.includes(value)) continue;
    let e = table.find((x) => x.real === value);
    if (!e) {
      const kind = value.includes('@') ? 'tel' : 'kisi';
      const label = kind === 'tel' ? 'TEL' : 'KİŞİ';
      const n = table.filter((x) => x.kind === kind).length + 1;
      e = { token: `[${label}_${n}]`, real: value, kind, kindLabel: kind === 'tel' ? 'Telefon / e-posta' : 'Kişi' };
      table.push(e);
    }
    masked = masked.split(value).join(e.token);
  }
  return { masked, table };
}
const commands = {
  vault_status: () => ({ exists: !!core.vault, unlocked: core.unlocked, mode: core.vault?.mode ?? null, path: join(opt('--data-dir', '/tmp/standin'), 'vault.db') }),
  vault_create: ({ password }) => {
    if (core.vault) throw new Fail('Kasa zaten var.');
    core.vault = { mode: password ? 'password' : 'keychain', password };
    core.unlocked = true;
    return { recoveryPhrase: WORDS };
  },
  vault_unlock: () => {
    if (core.vault?.mode !== 'keychain') throw new Fail('Anahtar zincirinde kasa anahtarı bulunamadı.');
    core.unlocked = true;
    return null;
  },
  vault_unlock_with_password: ({ password }) => {
    if (password !== core.vault?.password) throw new Fail('Parola yanlış.');
    core.unlocked = true;
    return null;
  },
  vault_unlock_with_recovery_phrase: ({ phrase }) => {
    if (phrase !== WORDS.join(' ')) throw new Fail('Kurtarma ifadesi geçersiz.');
    core.unlocked = true;
    return null;
  },
  vault_lock: () => {
    core.unlocked = false;
    return null;
  },
  vault_restore: () => {
    const answer = dialogAnswers.shift() ?? '';
    return answer !== '';
  },
  conversation_list: () => (locked(), [...core.conversations].sort((a, b) => b.updatedAt.localeCompare(a.updatedAt))),
  conversation_create: ({ title }) => {
    locked();
    const c = { id: randomUUID(), title, locality: 'local', createdAt: now(), updatedAt: now() };
    core.conversations.push(c);
    return c.id;
  },
  conversation_rename: ({ conversationId, title }) => {
    locked();
    const c = core.conversations.find((x) => x.id === conversationId);
    if (!c) throw new Fail('Kayıt bulunamadı.');
    c.title = title;
    c.updatedAt = now();
    return null;
  },
  conversation_delete: ({ conversationId }) => {
    locked();
    core.conversations = core.conversations.filter((x) => x.id !== conversationId);
    return null;
  },
  message_list: ({ conversationId }) => (locked(), core.messages.get(conversationId) ?? []),
  mapping_table: ({ conversationId }) => (locked(), core.mappings.get(conversationId) ?? []),
  message_append: ({ conversationId, role, content, sentContent }) => {
    locked();
    const list = core.messages.get(conversationId) ?? [];
    const m = { id: randomUUID(), conversationId, role, content, sentContent: sentContent ?? null, createdAt: now() };
    list.push(m);
    core.messages.set(conversationId, list);
    return m.id;
  },
  masking_preview: ({ request }) => {
    locked();
    const { masked, table } = mask(request.conversationId, request.text);
    return { masked, replaced: 0, entries: table };
  },
  masking_commit: ({ request }) => {
    locked();
    const { masked, table } = mask(request.conversationId, request.text);
    core.mappings.set(request.conversationId, table);
    commands.message_append({ conversationId: request.conversationId, role: 'user', content: request.text, sentContent: masked });
    return { masked, replaced: 0, entries: table };
  },
  masking_settings_get: () => (locked(), core.settings),
  masking_settings_set: ({ settings }) => ((core.settings = settings), null),
  dictionary_list: () => (locked(), core.dictionary),
  dictionary_add: ({ value, kind }) => (core.dictionary.push({ value, kind }), null),
  dictionary_remove: ({ value }) => ((core.dictionary = core.dictionary.filter((d) => d.value !== value)), null),
  vault_prefs_get: () => (locked(), { autoLockMinutes: core.autoLock }),
  vault_set_auto_lock: ({ minutes }) => ((core.autoLock = minutes), null),
};

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml', '.woff2': 'font/woff2', '.woff': 'font/woff' };
const server = createServer((req, res) => {
  const url = new URL(req.url, 'http://x');
  if (req.method === 'POST' && url.pathname.startsWith('/ipc/')) {
    if (req.headers.authorization !== `Bearer ${token}`) {
      res.writeHead(401, { 'Content-Type': 'application/json' }).end(JSON.stringify('yetkisiz'));
      return;
    }
    let body = '';
    req.on('data', (c) => (body += c));
    req.on('end', () => {
      const name = decodeURIComponent(url.pathname.slice(5));
      const fn = commands[name];
      if (!fn) {
        res.writeHead(404, { 'Content-Type': 'application/json' }).end(JSON.stringify(`bilinmeyen komut: ${name}`));
        return;
      }
      try {
        const result = fn(body ? JSON.parse(body) : {});
        res.writeHead(200, { 'Content-Type': 'application/json' }).end(JSON.stringify(result ?? null));
      } catch (e) {
        res.writeHead(422, { 'Content-Type': 'application/json' }).end(JSON.stringify(e instanceof Fail ? e.message : String(e)));
      }
    });
    return;
  }
  const path = normalize(url.pathname === '/' ? '/index.html' : url.pathname);
  const file = join(dist, path);
  if (!file.startsWith(dist) || !existsSync(file)) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream' }).end(readFileSync(file));
});
server.listen(port, '127.0.0.1', () => {
  process.stdout.write(`http://127.0.0.1:${server.address().port}/#token=${token}\n`);
});
