import { useEffect, useRef, useState } from 'preact/hooks';
import { Button, CenteredPage, ErrorBox, IconCheck, IconCopy, WindowCard } from '../controls';
import { useStore } from '../state/store';
import { ScreenIntro } from './ScreenIntro';
import { useVault } from './controller';

const COPIED_MS = 1600;
/** What the last step offers: off unless the user turns it on. */
const OFFERED_AUTO_LOCK_MINUTES = 15;

export function RecoveryPhraseScreen({ words }: { words: string[] }) {
  const vault = useVault();
  const state = useStore(vault);
  const [copied, setCopied] = useState(false);
  const [written, setWritten] = useState(false);
  const [autoLock, setAutoLock] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => () => clearTimeout(timer.current), []);

  const copy = async () => {
    const clipboard = navigator.clipboard;
    if (!clipboard) return;
    try {
      await clipboard.writeText(words.join(' '));
    } catch {
      return;
    }
    setCopied(true);
    clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MS);
  };

  return (
    <CenteredPage>
      <WindowCard title="Kurtarma İfadesi" width={600}>
        <ScreenIntro eyebrow="Kasa oluşturuldu" heading="Bu 12 kelimeyi yazın">
          Cihazınızı kaybederseniz kasayı yalnızca bu ifadeyle geri açabilirsiniz. Yazdığınızı onayladıktan sonra bir daha gösterilmez ve Orvane sunucularında bir kopyası yoktur.
        </ScreenIntro>
        <ol class="phrase-grid" aria-label="Kurtarma ifadesi">
          {words.map((word, i) => (
            <li key={i} class="phrase-grid__cell">
              <span class="phrase-grid__number">{i + 1}</span>
              <span class="phrase-grid__word">{word}</span>
            </li>
          ))}
        </ol>
        <div class="phrase-copy">
          <Button icon={copied ? <IconCheck /> : <IconCopy />} onClick={() => void copy()}>
            {copied ? 'Kopyalandı' : 'Panoya kopyala'}
          </Button>
          <span class="phrase-copy__hint">Panoyu sonra temizlemeyi unutmayın.</span>
        </div>
        <label class="phrase-check">
          <input type="checkbox" checked={written} onChange={(e) => setWritten(e.currentTarget.checked)} />
          Kurtarma ifadesini güvenli bir yere yazdım.
        </label>
        <label class="phrase-check">
          <input type="checkbox" checked={autoLock} onChange={(e) => setAutoLock(e.currentTarget.checked)} />
          {OFFERED_AUTO_LOCK_MINUTES} dakika kullanılmadığında kasayı kendiliğinden kilitle (sonra Ayarlar › Kasa bölümünden
          değiştirilebilir).
        </label>
        {state.error && <ErrorBox text={state.error} />}
        <Button
          variant="main"
          wide
          class="vault-main-action"
          disabled={!written || state.busy}
          onClick={() => void vault.finishSetup(autoLock ? OFFERED_AUTO_LOCK_MINUTES : 0)}
        >
          Kasayı aç
        </Button>
      </WindowCard>
    </CenteredPage>
  );
}
