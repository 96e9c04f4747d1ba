// What the settings panel lists: the rule rows and the idle-lock choices.

export interface RuleRow {
  id: string;
  label: string;
  token: string;
  /** Detected by heuristics rather than checksums. */
  mediumConfidence?: boolean;
}

export const RULE_ROWS: readonly RuleRow[] = [
  { id: 'tckn', label: 'T.C. kimlik no', token: '[TCKN_1]' },
  { id: 'vkn', label: 'Vergi no ve IBAN', token: '[VKN_1] · [IBAN_1]' },
  { id: 'tel', label: 'Telefon ve e-posta', token: '[TEL_1] · [EPOSTA_1]' },
  { id: 'esas', label: 'Esas / karar no', token: '[ESAS_1]' },
  { id: 'kisi', label: 'Kişi adı', token: '[KİŞİ_1]', mediumConfidence: true },
  { id: 'kurum', label: 'Kurum / şirket', token: '[KURUM_1]', mediumConfidence: true },
  { id: 'adres', label: 'Adres', token: '[ADRES_1]' },
];

export const PARTY_KINDS = [
  { id: 'kisi', label: 'Kişi' },
  { id: 'kurum', label: 'Kurum' },
] as const;

export interface IdleChoice {
  minutes: number;
  label: string;
}

export const IDLE_CHOICES: readonly IdleChoice[] = [
  { minutes: 0, label: 'Kapalı' },
  { minutes: 5, label: '5 dakika' },
  { minutes: 15, label: '15 dakika' },
  { minutes: 30, label: '30 dakika' },
  { minutes: 60, label: '1 saat' },
];

/**
 * The choices the idle-lock selector offers for a stored value: the five fixed ones, and a
 * stored value that is none of them in its place by size, so the selector never lies.
 */
export function idleChoicesFor(stored: number): IdleChoice[] {
  if (IDLE_CHOICES.some((c) => c.minutes === stored)) return [...IDLE_CHOICES];
  const extra: IdleChoice = {
    minutes: stored,
    label: stored % 60 === 0 ? `${stored / 60} saat` : `${stored} dakika`,
  };
  return [...IDLE_CHOICES, extra].sort((a, b) => a.minutes - b.minutes);
}
