import { useState } from 'preact/hooks';
import { useStore } from '../state/store';
import {
  Button,
  Card,
  ErrorBox,
  FormRow,
  IconDriveArrow,
  IconKey,
  IconShieldCheck,
  IconTimer,
  IconWarning,
  Notice,
  SectionHeading,
  SectionLabel,
  TextField,
} from '../controls';
import { KEYCHAIN_LOCK_TEXT, modeOf } from '../vault/controller';
import { FORM_FIELDS, passwordFormProblems, passwordFormValid, type PasswordFormMode } from './passwordForm';
import { idleChoicesFor } from './rules';
import { usePrefs } from './vaultPrefs';
import { useVault } from '../vault/controller';

/** The vault: key protection and the password, the idle lock, the backup. */
export function VaultSection() {
  const vault = useVault();
  const prefs = usePrefs();
  const vaultState = useStore(vault);
  const prefsState = useStore(prefs);
  const [form, setForm] = useState<PasswordFormMode | null>(null);
  const passwordMode = modeOf(vaultState.status) === 'password';
  const error = prefsState.error ?? vaultState.error;
  const busy = vaultState.busy || prefsState.busy;
  const path = vaultState.status?.path;
  // Each action starts with a clean slate: an old error or confirmation never reads as the
  // answer to what the user does next.
  const start = () => {
    prefs.clearNotices();
    vault.clearError();
  };
  const openForm = (mode: PasswordFormMode) => {
    start();
    setForm(mode);
  };

  return (
    <section aria-labelledby="settings-vault">
      <SectionHeading
        id="settings-vault"
        title="Kasa"
        description="Belgeleriniz ve sohbetleriniz bu cihazdaki şifreli kasada durur. Anahtar hiçbir zaman Orvane sunucularına gitmez."
      />
      {error && <ErrorBox text={error} />}
      {prefsState.notice && (
        <div class="settings-notice" role="status">
          {prefsState.notice}
        </div>
      )}

      <SectionLabel>Koruma</SectionLabel>
      <Card tone={passwordMode ? 'local' : 'surface'} class="settings-card">
        <div class="settings-card--row">
          {passwordMode ? (
            <IconKey class="settings-card__icon settings-card__icon--local" aria-hidden="true" />
          ) : (
            <IconShieldCheck class="settings-card__icon" aria-hidden="true" />
          )}
          <div class="settings-card__text">
            <div class="settings-card__title">
              {passwordMode ? 'Ek ana parola açık' : 'Anahtar işletim sisteminin anahtar deposunda'}
            </div>
            <div class="settings-card__line">
              {passwordMode
                ? 'Bilgisayarınız çalınsa bile kasa yalnızca parolayla açılır.'
                : 'Kasa, bu bilgisayarda oturum açıkken kendiliğinden açılır. Ek parola, bilgisayar çalınırsa da koruma sağlar.'}
            </div>
          </div>
          {form === null &&
            (passwordMode ? (
              <div class="settings-card__actions">
                <Button variant="secondary" onClick={() => openForm('change')}>
                  Değiştir
                </Button>
                <Button variant="ghost" onClick={() => openForm('remove')}>
                  Kaldır
                </Button>
              </div>
            ) : (
              <Button variant="primary" onClick={() => openForm('set')}>
                Parola koy
              </Button>
            ))}
        </div>
        {form !== null && (
          <PasswordForm
            key={form}
            mode={form}
            busy={busy}
            onStart={start}
            onSucceeded={(notice) => {
              setForm(null);
              prefs.announce(notice);
            }}
            onCancel={() => setForm(null)}
          />
        )}
      </Card>

      <SectionLabel>Otomatik kilit</SectionLabel>
      <Card class="settings-card settings-card--row">
        <IconTimer class="settings-card__icon" aria-hidden="true" />
        <div class="settings-card__text">
          <div class="settings-card__title">Boşta kalınca kasayı kilitle</div>
          <div class="settings-card__line">Klavye ve fare kullanılmadığında süre dolunca kasa kilitlenir.</div>
          {!passwordMode && <div class="settings-card__line">{KEYCHAIN_LOCK_TEXT}</div>}
        </div>
        <select
          class="field settings-select"
          aria-label="Otomatik kilit süresi"
          value={String(prefsState.autoLockMinutes)}
          onChange={(e) => {
            vault.clearError();
            void prefs.setAutoLock(Number(e.currentTarget.value));
          }}
        >
          {idleChoicesFor(prefsState.autoLockMinutes).map((choice) => (
            <option key={choice.minutes} value={String(choice.minutes)}>
              {choice.label}
            </option>
          ))}
        </select>
      </Card>

      <SectionLabel>Yedek</SectionLabel>
      <Card class="settings-card settings-card--row">
        <IconDriveArrow class="settings-card__icon" aria-hidden="true" />
        <div class="settings-card__text">
          <div class="settings-card__title">Kasayı yedekle</div>
          <div class="settings-card__line">
            Yedek, kasanın şifreli bir kopyasıdır. Başka bir bilgisayara ya da yeniden kurulumda “Yedekten geri yükle” ile
            yerleştirilir ve kurtarma ifadenizle açılır.
          </div>
        </div>
        <Button variant="secondary" disabled={busy} onClick={() => {
            vault.clearError();
            void prefs.backup();
          }}>
          Yedek al
        </Button>
      </Card>

      <div class="settings-warning">
        <Notice tone="cloud" icon={<IconWarning aria-hidden="true" />}>
          Kurtarma ifadesi yalnızca kurulumda bir kez gösterildi ve hiçbir yerde saklanmıyor. Yedek ve yeni bir cihaz ancak
          onunla açılır; güvenli bir yerde durduğundan emin olun.
        </Notice>
      </div>

      {path && <p class="settings-path">Kasa dosyası: {path}</p>}
    </section>
  );
}

const FIELDS = {
  current: { label: 'Mevcut ana parola', placeholder: 'Mevcut ana parola', autoComplete: 'current-password' },
  next: { label: 'Yeni ana parola', placeholder: 'Yeni ana parola (en az 8 karakter)', autoComplete: 'new-password' },
  repeat: { label: 'Yeni parola (tekrar)', placeholder: 'Yeni parolayı tekrar yazın', autoComplete: 'new-password' },
} as const;

/** What the section says once the core has done it. */
export const PASSWORD_DONE: Record<PasswordFormMode, string> = {
  set: 'Ana parola konuldu. Kasa bundan sonra yalnızca bu parolayla açılır.',
  change: 'Ana parola değiştirildi. Kasa bundan sonra yeni parolayla açılır.',
  remove: 'Ana parola kaldırıldı. Kasa, bu bilgisayarda oturum açıkken kendiliğinden açılır.',
};

const SUBMIT: Record<PasswordFormMode, { label: string; variant: 'primary' | 'danger' }> = {
  set: { label: 'Parolayı koy', variant: 'primary' },
  change: { label: 'Parolayı değiştir', variant: 'primary' },
  remove: { label: 'Parolayı kaldır', variant: 'danger' },
};

interface PasswordFormProps {
  mode: PasswordFormMode;
  busy: boolean;
  onStart: () => void;
  onSucceeded: (notice: string) => void;
  onCancel: () => void;
}

/** Set, change or remove the master password; stays open with its text when it fails. */
function PasswordForm({ mode, busy, onStart, onSucceeded, onCancel }: PasswordFormProps) {
  const vault = useVault();
  const [current, setCurrent] = useState('');
  const [next, setNext] = useState('');
  const [repeat, setRepeat] = useState('');
  const fields = { current, next, repeat };
  const shown = FORM_FIELDS[mode];
  const problems = passwordFormProblems(mode, fields);
  const valid = passwordFormValid(mode, fields);

  const submit = async () => {
    if (!valid || busy) return;
    onStart();
    const ok =
      mode === 'remove'
        ? await vault.removePassword(current)
        : await vault.setPassword(mode === 'change' ? current : null, next);
    if (ok) onSucceeded(PASSWORD_DONE[mode]);
  };
  const input = (field: keyof typeof FIELDS, value: string, set: (v: string) => void, focus: boolean) => (
    <FormRow label={FIELDS[field].label}>
      <TextField
        type="password"
        placeholder={FIELDS[field].placeholder}
        autoComplete={FIELDS[field].autoComplete}
        focusOnMount={focus}
        value={value}
        onValue={set}
        onEnter={() => void submit()}
      />
    </FormRow>
  );

  return (
    <div class="password-form">
      <div class="password-form__fields">
        {shown.current && input('current', current, setCurrent, true)}
        {shown.next && input('next', next, setNext, !shown.current)}
        {shown.next && input('repeat', repeat, setRepeat, false)}
      </div>
      {problems.map((p) => (
        <p key={p} class="password-form__problem">
          {p}
        </p>
      ))}
      <div class="password-form__actions">
        <Button variant="secondary" onClick={onCancel}>
          Vazgeç
        </Button>
        <Button variant={SUBMIT[mode].variant} disabled={!valid || busy} onClick={() => void submit()}>
          {SUBMIT[mode].label}
        </Button>
      </div>
    </div>
  );
}
