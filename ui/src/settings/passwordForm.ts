// The vault section's password form: its three modes and its checks. Lengths count code
// points, as the core does (vault/passwordRules.ts).
import { MISMATCH, TOO_SHORT, tooShort } from '../vault/passwordRules';

export type PasswordFormMode = 'set' | 'change' | 'remove';

export interface PasswordFields {
  current: string;
  next: string;
  repeat: string;
}

export const FORM_FIELDS: Record<PasswordFormMode, { current: boolean; next: boolean }> = {
  set: { current: false, next: true },
  change: { current: true, next: true },
  remove: { current: true, next: false },
};

/** The lines under the fields. */
export function passwordFormProblems(mode: PasswordFormMode, f: PasswordFields): string[] {
  if (!FORM_FIELDS[mode].next) return [];
  const problems: string[] = [];
  if (f.next !== '' && tooShort(f.next)) problems.push(TOO_SHORT);
  if (f.repeat !== '' && f.repeat !== f.next) problems.push(MISMATCH);
  return problems;
}

export function passwordFormValid(mode: PasswordFormMode, f: PasswordFields): boolean {
  const shown = FORM_FIELDS[mode];
  if (shown.current && f.current === '') return false;
  if (shown.next && (tooShort(f.next) || f.next !== f.repeat)) return false;
  return true;
}
