import { useState } from 'preact/hooks';
import { useStore } from '../state/store';
import { AppMark, Button, CenteredPage, ErrorBox, IconLock, IconShieldCheck, TextField, WindowCard } from '../controls';
import { KEYCHAIN_LOCK_TEXT, modeOf, waitText } from './controller';
import { PhraseField } from './PhraseField';
import { useVault } from './controller';

const CARD_TITLE = 'Orvane AI Masaüstü';

export function UnlockScreen() {
  const vault = useVault();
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
            <Button variant="main" wide class="vault-main-action" autoFocus onClick={() => void vault.acknowledgeKeychainWarning()}>
              Anladım, devam et
            </Button>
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
            <p class="unlock__text">{KEYCHAIN_LOCK_TEXT}</p>
            {state.error && <ErrorBox text={state.error} />}
            <Button
              variant="main"
              wide
              class="vault-main-action"
              autoFocus
              disabled={state.busy}
              onClick={() => void vault.unlockWithKeychain()}
            >
              {state.busy ? 'Açılıyor…' : 'Kasayı aç'}
            </Button>
            <div class="vault-text-button-row">
              <Button variant="text" onClick={() => setRecoveryRequested(true)}>
                Kurtarma ifadesiyle aç
              </Button>
              <Button variant="text" disabled={state.busy} onClick={() => void vault.unlockForMasterPassword()}>
                Ana parola belirle (Ayarlar › Kasa)
              </Button>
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
              <TextField
                type="password"
                placeholder="Ana parola"
                aria-label="Ana parola"
                focusOnMount
                value={password}
                onValue={setPassword}
                onEnter={() => password !== '' && submit()}
              />
            </>
          )}
          {state.error && <ErrorBox text={state.error} />}
          {waiting && (
            <p class="unlock__wait" role="status">
              {waitText(state.waitSeconds)}
            </p>
          )}
          <Button variant="main" wide class="vault-main-action" disabled={state.busy || waiting || input === ''} onClick={submit}>
            {state.busy ? 'Açılıyor…' : 'Kasayı aç'}
          </Button>
          {state.status?.restoreUnverified && (
            <div class="vault-text-button-row">
              <p class="unlock__text">
                Bu kasa kurtarma ifadesi olmadan bir yedekten geri yüklendi ve henüz açılmadı. İfade onu açmıyorsa geri
                yüklemeyi geri alıp başka bir yedek seçebilir ya da yeni bir kasa oluşturabilirsiniz; yedek dosyanız yerinde
                kalır.
              </p>
              <Button variant="text" disabled={state.busy} onClick={() => void vault.discardRestore()}>
                Geri yüklemeyi geri al
              </Button>
            </div>
          )}
          {mode === 'password' && keyFileError === null && (
            <div class="vault-text-button-row">
              <Button variant="text" onClick={() => setRecovery(!recovery)}>
                {recovery ? 'Parolayla aç' : 'Parolamı unuttum — kurtarma ifadesi'}
              </Button>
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
