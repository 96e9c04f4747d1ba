// The page is built in floors: a folder may import its own files and the folders on the floors
// below it, never one on its own floor or above, and no file may lead back to itself. Type-only
// imports count too, since they tie the modules together just the same for a reader.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { describe, expect, it } from 'vitest';

const SRC = resolve(__dirname, '../src');
const IMPORT = /(?:^|\n)\s*(?:import|export)\b[^'";]*?from\s*['"](\.[^'"]+)['"]|(?:^|\n)\s*import\s*['"](\.[^'"]+)['"]/g;

/** The page's folders, lowest floor first. */
const FLOORS = [
  ['bridge', 'styles'], // the core's commands; the look
  ['controls'], // buttons, dialogs, icons
  ['state'], // the store and the services kit every feature uses
  ['vault', 'updates'],
  ['chat'], // the conversations and their list
  ['assistant'], // the AI service: connection, answers, pasted replies
  ['settings'],
  ['idle', 'thread'], // the idle lock; the messages of the open conversation
  ['composer'], // the draft, its marks, the preview and the send flow
  ['documents'], // attached files, filling the composer's tray
  ['app'], // the root alone: wiring and layout
];

const floorOf = new Map(FLOORS.flatMap((folders, floor) => folders.map((folder) => [folder, floor] as const)));

/** The top folder of a path under the page's sources, or '' for a file at the top. */
function folderOf(path: string): string {
  const parts = relative(SRC, path).split(sep);
  return parts.length > 1 ? parts[0] : '';
}

/** Every import from one folder into another on the same floor or above, as 'from → to (file)'. */
function upwardImports(graph: Map<string, string[]>): string[] {
  const found: string[] = [];
  for (const [file, targets] of graph) {
    const from = folderOf(file);
    if (from === '') continue;
    for (const target of targets) {
      const to = folderOf(target);
      if (to === from) continue;
      const [a, b] = [floorOf.get(from), floorOf.get(to)];
      if (a === undefined || b === undefined || b >= a) found.push(`${from} → ${to} (${relative(SRC, file)})`);
    }
  }
  return found;
}

function sources(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sources(path);
    return /\.tsx?$/.test(name) ? [path] : [];
  });
}

function resolveImport(from: string, spec: string): string | null {
  const base = resolve(dirname(from), spec);
  for (const candidate of [base, `${base}.ts`, `${base}.tsx`, join(base, 'index.ts'), join(base, 'index.tsx')]) {
    try {
      if (statSync(candidate).isFile()) return candidate;
    } catch {
      // not this one
    }
  }
  return null;
}

function importGraph(files: string[]): Map<string, string[]> {
  const graph = new Map<string, string[]>();
  for (const file of files) {
    const text = readFileSync(file, 'utf8');
    const targets: string[] = [];
    for (const match of text.matchAll(IMPORT)) {
      const target = resolveImport(file, match[1] ?? match[2]);
      if (target && /\.tsx?$/.test(target)) targets.push(target);
    }
    graph.set(file, targets);
  }
  return graph;
}

/** Every circle found by a depth-first walk, each as the list of files along it. */
function circles(graph: Map<string, string[]>): string[][] {
  const found: string[][] = [];
  const state = new Map<string, 'open' | 'done'>();
  const path: string[] = [];
  const visit = (node: string) => {
    state.set(node, 'open');
    path.push(node);
    for (const next of graph.get(node) ?? []) {
      if (state.get(next) === 'open') found.push([...path.slice(path.indexOf(next)), next]);
      else if (!state.has(next)) visit(next);
    }
    path.pop();
    state.set(node, 'done');
  };
  for (const node of graph.keys()) if (!state.has(node)) visit(node);
  return found;
}

describe('import graph', () => {
  it('places every folder of the page on a floor', () => {
    const folders = readdirSync(SRC).filter((name) => statSync(join(SRC, name)).isDirectory());
    expect(folders.filter((folder) => !floorOf.has(folder))).toEqual([]);
  });

  it('finds an import that runs up a floor or across one', () => {
    const at = (path: string) => join(SRC, path);
    const graph = new Map([
      [at('chat/a.ts'), [at('state/store.ts'), at('chat/b.ts')]],
      [at('state/store.ts'), [at('chat/a.ts')]],
      [at('vault/c.ts'), [at('updates/d.ts')]],
    ]);
    expect(upwardImports(graph)).toEqual(['state → chat (state/store.ts)', 'vault → updates (vault/c.ts)']);
  });

  it('the page runs down its floors only', () => {
    expect(upwardImports(importGraph(sources(SRC)))).toEqual([]);
  });

  it('finds a circle when there is one', () => {
    const graph = new Map([
      ['a', ['b']],
      ['b', ['c']],
      ['c', ['a']],
      ['d', ['a']],
    ]);
    expect(circles(graph)).toEqual([['a', 'b', 'c', 'a']]);
  });

  it('the page has none', () => {
    const graph = importGraph(sources(SRC));
    expect(graph.size).toBeGreaterThan(40);
    const named = circles(graph).map((circle) => circle.map((file) => relative(SRC, file)).join(' → '));
    expect(named).toEqual([]);
  });
});
