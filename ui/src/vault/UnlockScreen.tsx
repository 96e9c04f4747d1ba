import { useEffect, useRef, useState } from 'preact/hooks';
import { useApp } from '../app/context';
import { useStore } from '../app/store';
import { AppMark, CenteredPage, ErrorBox, IconLock, IconShieldCheck, WindowCard } from '../controls';
import { modeOf, waitText } from './controller';
import { PhraseField } from './PhraseField';

const CARD_TITLE = 'Orvane AI Masaüstü';

export function UnlockScreen() {
  const { vault } = useApp();
  const state = useStore(vault);
  const mode = modeOf(state.status);
  const [password, setPassword] = useState('');
  const [phrase, setPhrase] = useState('');
  const [recovery, setRecovery] = useState(mode !== 'password');
  const [recoveryRequested, setRecoveryRequested] = useState(false);
  const keyFileError = state.status?.keyFileError ?? null;

  if (state.keychainWarning) {
    return (
      <CenteredPage>
        <WindowCard title={CARD_TITLE} width={560}>
          <div class="unlock">
            <AppMark size={56} />
            <h1 class="unlock__heading">Kasa açıldı</h1>
            <p class="unlock__warning" role="alert">
              {state.keychainWarning}
            </p>
            <button type="button" class="vault-main-button" autoFocus onClick={() => void vault.acknowledgeKeychainWarning()}>
              Anladım, devam et
            </button>
          </div>
        </WindowCard>
      </CenteredPage>
    );
  }

  if (mode === 'keychain' && !state.keychainFailed && !recoveryRequested) {
    return (
      <CenteredPage>
        <WindowCard title={CARD_TITLE} width={560}>
          <div class="unlock">
            <AppMark size={56} />
            <h1 class="unlock__heading">Kasa kilitli</h1>
            <p class="unlock__text">
              Kasa anahtarı bu cihazın anahtar deposunda duruyor. Açmak için işletim sistemi sizden onay isteyebilir.
            </p>
            {state.error && <ErrorBox text={state.error} />}
            <button type="button" class="vault-main-button" disabled={state.busy} onClick={() => void vault.unlockWithKeychain()}>
              {state.busy ? 'Açılıyor…' : 'Kasayı aç'}
            </button>
            <div class="vault-text-button-row">
              <button type="button" class="vault-text-button" onClick={() => setRecoveryRequested(true)}>
                Kurtarma ifadesiyle aç
              </button>
            </div>
          </div>
        </WindowCard>
      </CenteredPage>
    );
  }

  // A key file that cannot be used leaves only the phrase.
  const byPhrase = recovery || keyFileError !== null;
  const waiting = state.waitSeconds > 0;
  const input = byPhrase ? phrase.trim() : password;
  const submit = () => {
    if (waiting) return;
    if (byPhrase) void vault.unlockWithRecoveryPhrase(phrase.trim());
    else void vault.unlockWithPassword(password);
  };

  return (
    <CenteredPage>
      <WindowCard title={CARD_TITLE} width={560}>
        <div class="unlock">
          <AppMark size={56} />
          <h1 class="unlock__heading">Kasanızı açın</h1>
          {byPhrase ? (
            <>
              <p class="unlock__text">{recoveryParagraph(keyFileError, mode)}</p>
              <PhraseField value={phrase} onInput={setPhrase} />
            </>
          ) : (
            <>
              <p class="unlock__text">Kasa ana parolanızla şifrelendi. Parola yalnızca bu cihazda doğrulanır.</p>
              <PasswordField value={password} onInput={setPassword} onEnter={() => password !== '' && submit()} />
            </>
          )}
          {state.error && <ErrorBox text={state.error} />}
          {waiting && (
            <p class="unlock__wait" role="status">
              {waitText(state.waitSeconds)}
            </p>
          )}
          <button type="button" class="vault-main-button" disabled={state.busy || waiting || input === ''} onClick={submit}>
            {state.busy ? 'Açılıyor…' : 'Kasayı aç'}
          </button>
          {mode === 'password' && keyFileError === null && (
            <div class="vault-text-button-row">
              <button type="button" class="vault-text-button" onClick={() => setRecovery(!recovery)}>
                {recovery ? 'Parolayla aç' : 'Parolamı unuttum — kurtarma ifadesi'}
              </button>
            </div>
          )}
          <div class="unlock__facts">
            <div class="unlock__fact">
              <IconLock />
              Kasa açılana kadar hiçbir belge okunamaz.
            </div>
            <div class="unlock__fact">
              <IconShieldCheck />
              Parolanız ve kurtarma ifadeniz cihazdan çıkmaz.
            </div>
          </div>
        </div>
      </WindowCard>
    </CenteredPage>
  );
}

/** What the phrase entry says: why the phrase is asked for, and what follows. */
function recoveryParagraph(keyFileError: string | null, mode: string | null): string {
  if (keyFileError !== null) return keyFileError;
  if (mode === 'password') {
    return 'Parolanızı unuttuysanız kasayı 12 kelimelik kurtarma ifadenizle açabilirsiniz. Parola değişmez: sonraki açılışlarda yine parolanız ya da kurtarma ifadeniz gerekir.';
  }
  return 'Kasa anahtarı bu cihazda bulunamadı. 12 kelimelik kurtarma ifadenizi girerek kasayı açabilirsiniz.';
}

function PasswordField({ value, onInput, onEnter }: { value: string; onInput: (v: string) => void; onEnter: () => void }) {
  const ref = useRef<HTMLInputElement>(null);
  useEffect(() => ref.current?.focus(), []);
  return (
    <input
      ref={ref}
      class="field"
      type="password"
      placeholder="Ana parola"
      aria-label="Ana parola"
      value={value}
      onInput={(e) => onInput(e.currentTarget.value)}
      onKeyDown={(e) => {
        if (e.key === 'Enter') {
          e.preventDefault();
          onEnter();
        }
      }}
    />
  );
}
