// Writes src/bridge/contract.generated.ts, the page's types of every command, from the one
// declaration of the commands (contract/commands.json at the repository's top). The build,
// the typecheck and the unit tests run it first (package.json), so a command or argument
// renamed in the declaration fails `tsc` wherever the page still uses the old name.
// Usage: node scripts/contract-types.mjs [declaration] [output]
import { readFileSync, writeFileSync, existsSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const source = resolve(process.argv[2] ?? resolve(here, '../../contract/commands.json'));
const target = resolve(process.argv[3] ?? resolve(here, '../src/bridge/contract.generated.ts'));

const declaration = JSON.parse(readFileSync(source, 'utf8'));
const names = new Set(Object.keys(declaration.types));
const PRIMITIVES = { string: 'string', integer: 'number', number: 'number', boolean: 'boolean', null: 'null', unknown: 'unknown' };

function fail(where, why) {
  throw new Error(`${source}: ${where}: ${why}`);
}

function alternative(text, where) {
  if (text.endsWith('[]')) return `${alternative(text.slice(0, -2), where)}[]`;
  if (text in PRIMITIVES) return PRIMITIVES[text];
  if (/^'[^'\\]*'$/.test(text)) return text;
  if (names.has(text)) return text;
  return fail(where, `unknown type \`${text}\``);
}

/** The TypeScript form of a declared type. */
function tsType(type, where, indent = '') {
  if (typeof type === 'string') return type.split('|').map((a) => alternative(a.trim(), where)).join(' | ');
  if (type === null || typeof type !== 'object' || Array.isArray(type)) return fail(where, 'a type is a string or an object');
  const keys = Object.keys(type);
  if (keys.includes('*')) {
    if (keys.length !== 1) fail(where, '`*` stands alone in its object');
    return `Record<string, ${tsType(type['*'], where, indent)}>`;
  }
  if (keys.length === 0) return 'Record<string, never>';
  const inner = `${indent}  `;
  const fields = keys.map((declared) => {
    const optional = declared.endsWith('?');
    const key = optional ? declared.slice(0, -1) : declared;
    const value = tsType(type[declared], `${where}.${key}`, inner);
    // An optional argument may be absent or null; both mean none.
    return optional ? `${inner}${key}?: ${value} | null;` : `${inner}${key}: ${value};`;
  });
  return `{\n${fields.join('\n')}\n${indent}}`;
}

function comment(text, indent) {
  return text ? `${indent}/** ${text.replaceAll('*/', '* /')} */\n` : '';
}

const out = [
  '// Generated from contract/commands.json by ui/scripts/contract-types.mjs; do not edit.',
  '// Run `npm run contract` after changing the declaration (build, typecheck and tests do).',
  '',
];
for (const [name, type] of Object.entries(declaration.types)) {
  if (!/^[A-Z][A-Za-z0-9]*$/.test(name)) fail(`types.${name}`, 'type names are PascalCase identifiers');
  const ts = tsType(type, `types.${name}`);
  out.push(typeof type === 'object' && !('*' in type) && Object.keys(type).length > 0
    ? `export interface ${name} ${ts}\n`
    : `export type ${name} = ${ts};\n`);
}

out.push('/** Every command: its argument object and its result. */');
out.push('export interface Commands {');
for (const [name, entry] of Object.entries(declaration.commands)) {
  const where = `commands.${name}`;
  if (entry.mode !== 'sync' && entry.mode !== 'async') fail(where, 'mode is "sync" or "async"');
  if (!('args' in entry) || !('result' in entry)) fail(where, 'args and result are declared');
  const notes = [entry.doc, entry.shell ? 'Only in the desktop window.' : ''].filter(Boolean).join(' ');
  out.push(comment(notes, '  ') + `  ${JSON.stringify(name)}: {`);
  out.push(`    args: ${tsType(entry.args, `${where}.args`, '    ')};`);
  out.push(`    result: ${tsType(entry.result, `${where}.result`, '    ')};`);
  out.push(`    mode: ${JSON.stringify(entry.mode)};`);
  out.push('  };');
}
out.push('}\n');

out.push('/** Every event the window shell sends the page: its payload. */');
out.push('export interface ShellEvents {');
for (const [name, payload] of Object.entries(declaration.events ?? {})) {
  out.push(`  ${JSON.stringify(name)}: ${tsType(payload, `events.${name}`, '  ')};`);
}
out.push('}\n');

const text = out.join('\n');
// An unchanged file is left alone, so watchers and build stamps see no change.
if (!existsSync(target) || readFileSync(target, 'utf8') !== text) writeFileSync(target, text);
