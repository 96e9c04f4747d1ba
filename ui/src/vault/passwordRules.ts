// The page's two checks of a new password; lengths count UTF-16 code units.

export const MIN_PASSWORD_LENGTH = 8;

export const TOO_SHORT = 'Parola en az 8 karakter olmalı.';
export const MISMATCH = 'Parolalar eşleşmiyor.';

/** The lines under the setup screen's password fields. */
export function setupPasswordProblems(password: string, repeat: string): string[] {
  if (password === '') return [];
  const problems: string[] = [];
  if (password.length < MIN_PASSWORD_LENGTH) problems.push(TOO_SHORT);
  if (password !== repeat) problems.push(MISMATCH);
  return problems;
}

export function passwordAcceptable(password: string, repeat: string): boolean {
  return password.length >= MIN_PASSWORD_LENGTH && password === repeat;
}
