// Suffixes after a restored value. A model writes the suffixes of a token as it reads the
// token ("[KİŞİ_1]'nın", read "kişi bir"); the restored text needs them as the value is
// read ("Çelik'in"). The chain is spelled again from how the value ends when read aloud:
// its last vowel sets the harmony, a final vowel calls for the buffer consonants (n, y,
// s), a final voiceless consonant turns d into t and c into ç. Numbers are read as spoken
// ("146" ends in "altı"). The core restores stored answers by the same rules.
import { trLower } from '../chat/model';

export interface SpokenEnding {
  lastVowel: string;
  vowelFinal: boolean;
  voicelessFinal: boolean;
}

const VOWELS = 'aeıioöuü';
const LOW = 'ae';
const HIGH = 'ıiuü';
const BACK = 'aıou';
const ROUND = 'oöuü';
const VOICELESS = 'fstkçşhp';
const PLAIN: Record<string, string> = { â: 'a', î: 'i', û: 'u' };

const isVowel = (c: string | undefined) => c !== undefined && VOWELS.includes(c);
const isLow = (c: string | undefined) => c !== undefined && LOW.includes(c);
const isHigh = (c: string | undefined) => c !== undefined && HIGH.includes(c);
const isDigit = (c: string) => c >= '0' && c <= '9';
const isLetterOrDigit = (c: string) => /[\p{L}\p{N}]/u.test(c);

const ONES = ['sıfır', 'bir', 'iki', 'üç', 'dört', 'beş', 'altı', 'yedi', 'sekiz', 'dokuz'];
const TENS = ['', 'on', 'yirmi', 'otuz', 'kırk', 'elli', 'altmış', 'yetmiş', 'seksen', 'doksan'];
const SCALES = ['bin', 'milyon', 'milyar', 'trilyon', 'katrilyon', 'kentilyon', 'seksilyon'];

/** The last word of a number read aloud: the last digit that is not 0 decides it. */
function lastNumberWord(digits: string): string {
  for (let place = 0; place < digits.length; place++) {
    const digit = Number(digits[digits.length - 1 - place]);
    if (digit === 0) continue;
    if (place === 0) return ONES[digit];
    if (place === 1) return TENS[digit];
    if (place === 2) return 'yüz';
    return SCALES[Math.min(Math.floor(place / 3), SCALES.length) - 1];
  }
  return ONES[0];
}

function endingOfWord(word: string[]): SpokenEnding {
  const vowels = word.filter(isVowel);
  const last = word[word.length - 1];
  return { lastVowel: vowels[vowels.length - 1] ?? 'e', vowelFinal: isVowel(last), voicelessFinal: VOICELESS.includes(last) };
}

const DEFAULT_ENDING: SpokenEnding = { lastVowel: 'e', vowelFinal: true, voicelessFinal: false };

export function spokenEnding(value: string): SpokenEnding {
  const chars = [...trLower(value)].map((c) => PLAIN[c] ?? c);
  let end = chars.length;
  while (end > 0 && !isLetterOrDigit(chars[end - 1])) end--;
  if (end === 0) return DEFAULT_ENDING;
  let start = end;
  if (isDigit(chars[end - 1])) {
    while (start > 0 && isDigit(chars[start - 1])) start--;
    return endingOfWord([...lastNumberWord(chars.slice(start, end).join(''))]);
  }
  while (start > 0 && isLetterOrDigit(chars[start - 1]) && !isDigit(chars[start - 1])) start--;
  const word = chars.slice(start, end);
  // An abbreviation without vowels ("TCK") is read by its letters' names: "ke".
  return word.some(isVowel) ? endingOfWord(word) : DEFAULT_ENDING;
}

/** A consonant-initial suffix that takes y after a vowel: -lA (not -lAr), -DI, -sA, -mIş, -ken. */
function takesYAfterVowel(core: string): boolean {
  const c = core[0];
  if (c === 'l') return isLow(core[1]) && core[2] !== 'r';
  if (c === 'd' || c === 't') return isHigh(core[1]);
  if (c === 's') return isLow(core[1]);
  if (c === 'm') return isHigh(core[1]) && core[2] === 'ş';
  return core === 'ken';
}

/** The genitive (-In), alone or before -ki: after a vowel it takes n ("Ayşe'nin"). */
function isGenitive(core: string): boolean {
  return isHigh(core[0]) && core[1] === 'n' && (core.length === 2 || core.slice(2) === 'ki');
}

type Buffer = 'none' | 'n' | 'y' | 's';

function modelBuffer(s: string): Buffer {
  if (s.length < 2) return 'none';
  if (s[0] === 'y' && (isVowel(s[1]) || takesYAfterVowel(s.slice(1)))) return 'y';
  if (s[0] === 'n' && isGenitive(s.slice(1))) return 'n';
  if (s[0] === 's' && isHigh(s[1]) && (s.length === 2 || s[2] === 'n')) return 's';
  return 'none';
}

/** Suffixes that keep their vowel whatever comes before: the relative -ki and -ken. */
function fixedTail(chain: string): number {
  if (chain.endsWith('ken')) return 3;
  if (chain.length > 2 && chain.endsWith('ki')) {
    const before = chain[chain.length - 3];
    if (before === 'n' || isLow(before)) return 2;
  }
  return 0;
}

function harmonize(chain: string, lastVowel: string): string {
  const fixedFrom = chain.length - fixedTail(chain);
  let previous = lastVowel;
  let out = '';
  for (let i = 0; i < chain.length; i++) {
    let c = chain[i];
    if (i < fixedFrom) {
      const back = BACK.includes(previous);
      const round = ROUND.includes(previous);
      if (isLow(c)) c = back ? 'a' : 'e';
      else if (isHigh(c)) c = back ? (round ? 'u' : 'ı') : round ? 'ü' : 'i';
      if (isVowel(c)) previous = c;
    }
    out += c;
  }
  return out;
}

function trUpper(text: string): string {
  return text.replace(/i/g, 'İ').replace(/ı/g, 'I').toUpperCase();
}

/** The suffix chain (the letters after the apostrophe) spelled for the value; all capitals stay capitals. */
export function reinflect(value: string, suffix: string): string {
  const s = trLower(suffix);
  if (s === '' || !/^\p{L}+$/u.test(s)) return suffix;
  const ending = spokenEnding(value);
  const buffer = modelBuffer(s);
  let core = buffer === 'none' ? s : s.slice(1);
  let chain = '';
  if (isVowel(core[0])) {
    if (ending.vowelFinal) chain = buffer === 's' ? 's' : buffer === 'n' || (buffer === 'none' && isGenitive(core)) ? 'n' : 'y';
  } else {
    const y = ending.vowelFinal && takesYAfterVowel(core);
    if (y) chain = 'y';
    const voiceless = !y && ending.voicelessFinal && !ending.vowelFinal;
    if (core[0] === 'd' || core[0] === 't') core = (voiceless ? 't' : 'd') + core.slice(1);
    if (core[0] === 'c' || core[0] === 'ç') core = (voiceless ? 'ç' : 'c') + core.slice(1);
  }
  const spelled = harmonize(chain + core, ending.lastVowel);
  return suffix === trUpper(s) && /\p{Lu}/u.test(suffix) ? trUpper(spelled) : spelled;
}
