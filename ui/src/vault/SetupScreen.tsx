import { useState } from 'preact/hooks';
import { useStore } from '../state/store';
import {
  Badge,
  Button,
  CenteredPage,
  ErrorBox,
  IconFolderOpen,
  IconKey,
  IconWarning,
  InfoTile,
  Switch,
  WindowCard,
} from '../controls';
import { NewPasswordFields } from './NewPasswordFields';
import { passwordAcceptable } from './passwordRules';
import { PhraseField } from './PhraseField';
import { ScreenIntro } from './ScreenIntro';
import { useVault } from './controller';

export function SetupScreen() {
  const vault = useVault();
  const state = useStore(vault);
  const [withPassword, setWithPassword] = useState(false);
  const [password, setPassword] = useState('');
  const [repeat, setRepeat] = useState('');
  const [restoring, setRestoring] = useState(false);
  const [phrase, setPhrase] = useState('');

  const canCreate = !state.busy && (!withPassword || passwordAcceptable(password, repeat));

  return (
    <CenteredPage>
      <WindowCard title="Kasa Kurulumu" width={600}>
        <ScreenIntro eyebrow="Adım 2 / 2" heading="Kasanızı oluşturun">
          Kasa, belgelerinizin ve sohbetlerinizin şifreli olarak saklandığı yerel alandır. Bir kez oluşturulur, bu cihazda kalır.
        </ScreenIntro>

        <div class="setup-tiles">
          <InfoTile icon={<IconFolderOpen />} title="Kasa konumu">
            {state.status?.path || 'Uygulama veri klasörü'}
          </InfoTile>
          {withPassword ? (
            <InfoTile icon={<IconKey />} title="Anahtar ana parolayla sarılır">
              Kasa anahtarı 256-bit üretilir, ana parolanızla şifrelenip diske yazılır. Parolayı yalnızca siz bilirsiniz.
            </InfoTile>
          ) : (
            <InfoTile icon={<IconKey />} title="Anahtar işletim sisteminin anahtar zincirinde">
              Kasa anahtarı 256-bit üretilir ve işletim sisteminin anahtar zincirine yazılır. Orvane sunucuları bu anahtarı görmez.
            </InfoTile>
          )}
          <InfoTile tone="warning" icon={<IconWarning />} title="Kurtarma ifadenizi kaydedin">
            Anahtarı kaybederseniz kasadaki hiçbir belge açılamaz. Kasa oluşturulduktan sonra 12 kelimelik kurtarma ifadesi bir kez gösterilir.
          </InfoTile>
        </div>

        <div class="password-box">
          <div class="password-box__head">
            <div>
              <div class="password-box__title">
                Ek ana parola <Badge>Opsiyonel</Badge>
              </div>
              <p class="password-box__line">Bilgisayarınız çalınırsa kasa yalnızca parolayla açılır.</p>
            </div>
            <Switch checked={withPassword} label="Ek ana parola" onChange={setWithPassword} />
          </div>
          {withPassword && (
            <NewPasswordFields
              label="Ana parola (en az 8 karakter)"
              password={password}
              repeat={repeat}
              onPassword={setPassword}
              onRepeat={setRepeat}
            />
          )}
        </div>

        {state.error && <ErrorBox text={state.error} />}

        <Button variant="main" wide class="vault-main-action" disabled={!canCreate} onClick={() => void vault.create(withPassword ? password : null)}>
          {state.busy ? 'Kasa oluşturuluyor…' : 'Kasayı oluştur ve başla'}
        </Button>
        {restoring ? (
          <div class="password-box restore-box">
            <div class="password-box__title">Yedekten geri yükle</div>
            <p class="password-box__line">
              Yedek, kasanın 12 kelimelik kurtarma ifadesiyle açılır. İfadeyi yazın, ardından yedek dosyasını seçin.
            </p>
            <div class="password-box__fields">
              <PhraseField value={phrase} onInput={setPhrase} />
            </div>
            <div class="restore-box__actions">
              <Button variant="text" disabled={state.busy} onClick={() => setRestoring(false)}>
                Vazgeç
              </Button>
              <Button disabled={state.busy || phrase.trim() === ''} onClick={() => void vault.restore(phrase.trim())}>
                Yedeği seç ve geri yükle
              </Button>
            </div>
          </div>
        ) : (
          <div class="vault-text-button-row">
            <Button variant="text" disabled={state.busy} onClick={() => setRestoring(true)}>
              Yedekten geri yükle
            </Button>
          </div>
        )}
      </WindowCard>
    </CenteredPage>
  );
}
