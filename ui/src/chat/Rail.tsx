import { AppMark, IconGear, IconPerson, IconSpeechBubble } from '../controls';

export function Rail({ onSettings, onAccount }: { onSettings: () => void; onAccount: () => void }) {
  return (
    <nav class="rail" aria-label="Gezinme">
      <AppMark size={30} background="rail-text" radius={9} />
      <div class="rail__gap" />
      <button type="button" class="rail__item rail__item--current" aria-current="page">
        <IconSpeechBubble />
        <span>Sohbet</span>
      </button>
      <div class="rail__fill" />
      <button type="button" class="rail__item" onClick={onSettings}>
        <IconGear />
        <span>Ayarlar</span>
      </button>
      <button type="button" class="rail__account" aria-label="Hesap menüsü" onClick={onAccount}>
        <IconPerson />
      </button>
    </nav>
  );
}
