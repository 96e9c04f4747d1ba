// @vitest-environment node
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';

// Text contrast of the palette, read from the style sheet itself so that a token edited into a
// failing colour fails here. The ratio is the WCAG 2.1 one: relative luminance of linear sRGB,
// (lighter + 0.05) / (darker + 0.05); AA asks 4.5:1 for body text.

const tokensCss = readFileSync(new URL('../src/styles/tokens.css', import.meta.url), 'utf8');

type Rgb = [number, number, number];

function srgbToLinear(c: number): number {
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
}

/** Linear-light sRGB of a hex colour or an `oklch(L% C H)` colour, clipped to the sRGB gamut. */
function linearRgb(value: string): Rgb {
  const hex = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(value);
  if (hex) {
    const digits = hex[1].length === 3 ? [...hex[1]].map((d) => d + d).join('') : hex[1];
    return [0, 2, 4].map((i) => srgbToLinear(parseInt(digits.slice(i, i + 2), 16) / 255)) as Rgb;
  }
  const lch = /^oklch\(\s*([\d.]+)%\s+([\d.]+)\s+([\d.]+)\s*\)$/.exec(value);
  if (lch) {
    // OKLCH -> OKLab -> LMS -> linear sRGB (Björn Ottosson's matrices).
    const l0 = Number(lch[1]) / 100;
    const h = (Number(lch[3]) * Math.PI) / 180;
    const a = Number(lch[2]) * Math.cos(h);
    const b = Number(lch[2]) * Math.sin(h);
    const l = (l0 + 0.3963377774 * a + 0.2158037573 * b) ** 3;
    const m = (l0 - 0.1055613458 * a - 0.0638541728 * b) ** 3;
    const s = (l0 - 0.0894841775 * a - 1.291485548 * b) ** 3;
    const rgb = [
      4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
      -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
      -0.0041960863 * l - 0.7034186147 * m + 1.707614701 * s,
    ];
    return rgb.map((c) => Math.min(1, Math.max(0, c))) as Rgb;
  }
  throw new Error(`not a colour this check reads: ${value}`);
}

function luminance(value: string): number {
  const [r, g, b] = linearRgb(value);
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

function contrast(a: string, b: string): number {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

/** The custom properties declared in the first `:root { … }` block after `from`. */
function rootBlock(css: string, from: number): Map<string, string> {
  const open = css.indexOf(':root', from);
  const body = css.slice(css.indexOf('{', open) + 1, css.indexOf('}', open));
  const props = new Map<string, string>();
  for (const m of body.matchAll(/(--[\w-]+)\s*:\s*([^;]+);/g)) props.set(m[1], m[2].trim());
  return props;
}

const darkStart = tokensCss.indexOf('@media (prefers-color-scheme: dark)');
const light = rootBlock(tokensCss, 0);
// The dark block overrides some properties; the rest come from the light block.
const dark = new Map([...light, ...rootBlock(tokensCss, darkStart)]);

function resolve(props: Map<string, string>, token: string): string {
  let value = props.get(`--color-${token}`);
  for (let depth = 0; value?.startsWith('var(') && depth < 8; depth++) {
    value = props.get(value.slice(4, -1).trim());
  }
  if (value === undefined) throw new Error(`--color-${token} is not declared`);
  return value;
}

// Every text colour against every surface it may sit on. Surfaces are broad on purpose: a
// notice, chip or row can move onto any of them without a new check.
const surfaces = ['surface', 'surface-2', 'canvas', 'accent-soft', 'local-soft', 'cloud-soft'];
const pairs: Array<[text: string, background: string]> = [
  ...['ink', 'ink-soft', 'accent', 'local', 'cloud'].flatMap((text) =>
    surfaces.map((bg): [string, string] => [text, bg]),
  ),
  // Text on filled colours: primary, cloud and update buttons.
  ['white', 'accent'],
  ['white', 'cloud'],
  ['white', 'local'],
  // The rail and what is drawn on the rail colour.
  ['rail-text', 'rail'],
  ['rail', 'rail-text'],
  ['on-rail', 'rail'],
  // Destructive actions, at rest and hovered.
  ['danger-text', 'surface'],
  ['danger-text', 'danger-bg'],
];

describe('contrast ratio', () => {
  it.each([
    ['#000', '#fff', 21],
    ['#fff', '#fff', 1],
    ['#777777', '#ffffff', 4.48],
    ['oklch(100% 0 0)', '#000', 21],
  ])('%s on %s is %s:1', (a, b, ratio) => {
    expect(contrast(a, b)).toBeCloseTo(ratio, 2);
  });

  it('the dark block is found and overrides the light one', () => {
    expect(darkStart).toBeGreaterThan(0);
    expect(resolve(dark, 'surface')).not.toBe(resolve(light, 'surface'));
  });
});

describe.each([
  ['light', light],
  ['dark', dark],
])('the %s palette', (_name, props) => {
  it.each(pairs)('%s text on %s reads at 4.5:1 or more', (text, background) => {
    const ratio = contrast(resolve(props, text), resolve(props, background));
    expect(ratio, `${resolve(props, text)} on ${resolve(props, background)}`).toBeGreaterThanOrEqual(4.5);
  });
});
