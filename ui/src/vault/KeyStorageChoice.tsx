import { useState } from 'preact/hooks';
import { useStore } from '../state/store';
import { AppMark, Button, CenteredPage, ErrorBox, WindowCard } from '../controls';
import { NewPasswordFields } from './NewPasswordFields';
import { passwordAcceptable } from './passwordRules';
import { useVault } from './controller';

/**
 * After the recovery phrase opened a vault whose key file was missing or damaged and which
 * may have had a master password: how the key is kept from now on. A new master password
 * is the first choice; the keychain is the other.
 */
export function KeyStorageChoice() {
  const vault = useVault();
  const state = useStore(vault);
  const [password, setPassword] = useState('');
  const [repeat, setRepeat] = useState('');
  const canSet = !state.busy && passwordAcceptable(password, repeat);
  const submit = () => {
    if (canSet) void vault.keepKeyWithPassword(password);
  };

  return (
    <CenteredPage>
      <WindowCard title="Orvane AI Masaüstü" width={560}>
        <div class="unlock">
          <AppMark size={56} />
          <h1 class="unlock__heading">Kasa açıldı — anahtarı nasıl saklayalım?</h1>
          <p class="unlock__text">
            Kasanın anahtar dosyası eksik ya da bozuktu. Kasa daha önce bir ana parolayla korunuyor olabilir. Yeni bir ana
            parola belirlerseniz kasa yalnızca bu parola ya da kurtarma ifadesiyle açılır.
          </p>
          <NewPasswordFields
            label="Yeni ana parola (en az 8 karakter)"
            password={password}
            repeat={repeat}
            onPassword={setPassword}
            onRepeat={setRepeat}
            focusOnMount
            onEnter={submit}
          />
          {state.error && <ErrorBox text={state.error} />}
          <Button variant="main" wide class="vault-main-action" disabled={!canSet} onClick={submit}>
            {state.busy ? 'Kaydediliyor…' : 'Ana parolayı belirle'}
          </Button>
          <div class="vault-text-button-row">
            <Button variant="text" disabled={state.busy} onClick={() => void vault.keepKeyInKeychain()}>
              Parola olmadan, bu cihazın anahtar deposunda sakla
            </Button>
          </div>
        </div>
      </WindowCard>
    </CenteredPage>
  );
}
