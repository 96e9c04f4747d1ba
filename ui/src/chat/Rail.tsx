import { AppMark, IconGear, IconPerson, IconSpeechBubble } from '../controls';

export function Rail({ settingsOpen, onSettings, onAccount }: { settingsOpen: boolean; onSettings: () => void; onAccount: () => void }) {
  return (
    <nav class="rail" aria-label="Gezinme">
      <AppMark size={30} background="rail-text" radius={9} />
      <div class="rail__gap" />
      <button type="button" class={`rail__item${settingsOpen ? '' : ' rail__item--current'}`} aria-current={settingsOpen ? undefined : 'page'}>
        <IconSpeechBubble />
        <span>Sohbet</span>
      </button>
      <div class="rail__fill" />
      <button type="button" class={`rail__item${settingsOpen ? ' rail__item--current' : ''}`} onClick={onSettings}>
        <IconGear />
        <span>Ayarlar</span>
      </button>
      <button type="button" class="rail__account" aria-label="Hesap menüsü" onClick={onAccount}>
        <IconPerson />
      </button>
    </nav>
  );
}
