import { CenteredPage } from '../controls';

/** Shown outside the window and `orvane serve`: no command can reach the core. */
export function NoBridge() {
  return (
    <CenteredPage>
      <p class="no-bridge">Komut köprüsü bulunamadı: bu sayfa yalnızca Orvane AI Masaüstü içinde çalışır.</p>
    </CenteredPage>
  );
}
