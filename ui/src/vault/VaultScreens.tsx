import { useStore } from '../state/store';
import { CenteredPage } from '../controls';
import { KeyStorageChoice } from './KeyStorageChoice';
import { RecoveryPhraseScreen } from './RecoveryPhraseScreen';
import { SetupScreen } from './SetupScreen';
import { UnlockScreen } from './UnlockScreen';
import { useVault } from './controller';

/** The screens of every stage but `ready`. */
export function VaultScreens() {
  const vault = useVault();
  const state = useStore(vault);
  // A phrase unlock (also the one after a restore) that asks how to keep the key.
  if (state.keyStorageChoice) return <KeyStorageChoice />;
  switch (state.stage) {
    case 'loading':
      return (
        <CenteredPage>
          <p class="vault-loading">Kasa durumu okunuyor…</p>
        </CenteredPage>
      );
    case 'error':
      return (
        <CenteredPage>
          <p class="vault-fatal" role="alert">
            {state.error ?? 'Kasa durumu okunamadı.'}
          </p>
        </CenteredPage>
      );
    case 'setup':
      return state.recoveryPhrase ? <RecoveryPhraseScreen words={state.recoveryPhrase} /> : <SetupScreen />;
    case 'unlock':
      return <UnlockScreen />;
    default:
      return null;
  }
}
