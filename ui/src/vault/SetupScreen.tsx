import { useState } from 'preact/hooks';
import { useApp } from '../app/context';
import { useStore } from '../app/store';
import {
  Badge,
  CenteredPage,
  ErrorBox,
  IconFolderOpen,
  IconKey,
  IconWarning,
  InfoTile,
  Switch,
  WindowCard,
} from '../controls';
import { passwordAcceptable, setupPasswordProblems } from './passwordRules';
import { PhraseField } from './PhraseField';
import { ScreenIntro } from './ScreenIntro';

export function SetupScreen() {
  const { vault } = useApp();
  const state = useStore(vault);
  const [withPassword, setWithPassword] = useState(false);
  const [password, setPassword] = useState('');
  const [repeat, setRepeat] = useState('');
  const [restoring, setRestoring] = useState(false);
  const [phrase, setPhrase] = useState('');

  const problems = withPassword ? setupPasswordProblems(password, repeat) : [];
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
            <div class="password-box__fields">
              <input
                class="field"
                type="password"
                placeholder="Ana parola (en az 8 karakter)"
                aria-label="Ana parola (en az 8 karakter)"
                value={password}
                onInput={(e) => setPassword(e.currentTarget.value)}
              />
              <input
                class="field"
                type="password"
                placeholder="Parolayı tekrar yazın"
                aria-label="Parolayı tekrar yazın"
                value={repeat}
                onInput={(e) => setRepeat(e.currentTarget.value)}
              />
              {problems.map((p) => (
                <p key={p} class="password-box__problem">
                  {p}
                </p>
              ))}
            </div>
          )}
        </div>

        {state.error && <ErrorBox text={state.error} />}

        <button
          type="button"
          class="vault-main-button"
          disabled={!canCreate}
          onClick={() => void vault.create(withPassword ? password : null)}
        >
          {state.busy ? 'Kasa oluşturuluyor…' : 'Kasayı oluştur ve başla'}
        </button>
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
              <button type="button" class="vault-text-button" disabled={state.busy} onClick={() => setRestoring(false)}>
                Vazgeç
              </button>
              <button
                type="button"
                class="btn btn--secondary"
                disabled={state.busy || phrase.trim() === ''}
                onClick={() => void vault.restore(phrase.trim())}
              >
                Yedeği seç ve geri yükle
              </button>
            </div>
          </div>
        ) : (
          <div class="vault-text-button-row">
            <button type="button" class="vault-text-button" disabled={state.busy} onClick={() => setRestoring(true)}>
              Yedekten geri yükle
            </button>
          </div>
        )}
      </WindowCard>
    </CenteredPage>
  );
}
