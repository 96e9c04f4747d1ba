// Checks values against the commands' declaration (contract/commands.json) at run time, the
// way the core's own tests do: the page's fake core may only give answers the real core
// could give, and the page may only send arguments the real core accepts.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';

type DeclaredType = string | { [field: string]: DeclaredType };

interface Declaration {
  types: Record<string, DeclaredType>;
  commands: Record<string, { args: DeclaredType; result: DeclaredType }>;
}

const declaration = JSON.parse(
  readFileSync(resolve(__dirname, '../../contract/commands.json'), 'utf8'),
) as Declaration;

function where(path: string): string {
  return path === '' ? 'the value' : `\`${path}\``;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function alternativeMismatch(alternative: string, value: unknown, path: string): string | null {
  if (alternative.endsWith('[]')) {
    if (!Array.isArray(value)) return `${where(path)} should be an array, not ${JSON.stringify(value)}`;
    for (const [i, item] of value.entries()) {
      const why = alternativeMismatch(alternative.slice(0, -2), item, `${path}[${i}]`);
      if (why) return why;
    }
    return null;
  }
  let fits: boolean;
  switch (alternative) {
    case 'string': fits = typeof value === 'string'; break;
    case 'integer': fits = Number.isInteger(value); break;
    case 'number': fits = typeof value === 'number' && Number.isFinite(value); break;
    case 'boolean': fits = typeof value === 'boolean'; break;
    case 'null': fits = value === null; break;
    case 'unknown': fits = true; break;
    default:
      if (/^'[^']*'$/.test(alternative)) {
        fits = value === alternative.slice(1, -1);
      } else if (alternative in declaration.types) {
        return mismatch(declaration.types[alternative], value, path);
      } else {
        throw new Error(`unknown type name \`${alternative}\` in contract/commands.json`);
      }
  }
  return fits ? null : `${where(path)} should be ${alternative}, not ${JSON.stringify(value)}`;
}

/** Why `value` is not of the declared `type` (with the path to the first mismatch), or null. */
export function mismatch(type: DeclaredType, value: unknown, path = ''): string | null {
  if (typeof type === 'string') {
    const alternatives = type.split('|').map((a) => a.trim());
    const reasons = alternatives.map((a) => alternativeMismatch(a, value, path));
    if (reasons.some((r) => r === null)) return null;
    return alternatives.length === 1 ? reasons[0] : `${where(path)} is ${JSON.stringify(value)}, not ${type}`;
  }
  if (!isObject(value)) return `${where(path)} should be an object, not ${JSON.stringify(value)}`;
  if ('*' in type) {
    for (const [key, item] of Object.entries(value)) {
      const why = mismatch(type['*'], item, `${path}.${key}`);
      if (why) return why;
    }
    return null;
  }
  for (const [declared, fieldType] of Object.entries(type)) {
    const optional = declared.endsWith('?');
    const key = optional ? declared.slice(0, -1) : declared;
    if (!(key in value) || value[key] === undefined) {
      if (optional) continue;
      return `${where(`${path}.${key}`)} is missing`;
    }
    if (optional && value[key] === null) continue;
    const why = mismatch(fieldType, value[key], `${path}.${key}`);
    if (why) return why;
  }
  for (const key of Object.keys(value)) {
    // JSON drops a field whose value is undefined, so the core never sees it.
    if (value[key] === undefined) continue;
    if (!(key in type) && !(`${key}?` in type)) return `${where(`${path}.${key}`)} is not declared`;
  }
  return null;
}

function declared(command: string) {
  const entry = declaration.commands[command];
  if (!entry) throw new Error(`${command} is not a declared command`);
  return entry;
}

/** Why `args` are not what `command` takes, or null. */
export function argsMismatch(command: string, args: unknown): string | null {
  return mismatch(declared(command).args, args);
}

/** Why `result` is not an answer the core can give to `command`, or null. */
export function resultMismatch(command: string, result: unknown): string | null {
  return mismatch(declared(command).result, result);
}
