// The page's two checks of a new password. The length rule is the core's: at least 8
// characters counted as Unicode code points (Array.from), with the core's own text.

export const MIN_PASSWORD_LENGTH = 8;

export const TOO_SHORT = 'Parola en az 8 karakter olmalı.';
export const MISMATCH = 'Parolalar eşleşmiyor.';

/** Characters as the core counts them: code points, so an emoji is one, not two. */
export function passwordLength(password: string): number {
  return Array.from(password).length;
}

export function tooShort(password: string): boolean {
  return passwordLength(password) < MIN_PASSWORD_LENGTH;
}

/** The lines under the setup screen's password fields. */
export function setupPasswordProblems(password: string, repeat: string): string[] {
  if (password === '') return [];
  const problems: string[] = [];
  if (tooShort(password)) problems.push(TOO_SHORT);
  if (password !== repeat) problems.push(MISMATCH);
  return problems;
}

export function passwordAcceptable(password: string, repeat: string): boolean {
  return !tooShort(password) && password === repeat;
}
