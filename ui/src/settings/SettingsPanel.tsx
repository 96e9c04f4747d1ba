import type { JSX } from 'preact';
import { useRef, useState } from 'preact/hooks';
import { Sparkles } from 'lucide-preact';
import { ConnectionSection } from '../assistant/ConnectionSection';
import { CardTitleBar, IconLock, IconShield, useEscape, useFocusTrap } from '../controls';
import { PrivacySection } from './PrivacySection';
import { VaultSection } from './VaultSection';
import './settings.css';

export type Section = 'privacy' | 'vault' | 'assistant';

const SECTIONS: { id: Section; label: string; icon: () => JSX.Element }[] = [
  { id: 'privacy', label: 'Gizlilik ve Maskeleme', icon: () => <IconShield aria-hidden="true" /> },
  { id: 'vault', label: 'Kasa', icon: () => <IconLock aria-hidden="true" /> },
  { id: 'assistant', label: 'Yapay zekâ bağlantısı', icon: () => <Sparkles aria-hidden="true" /> },
];

/**
 * The settings panel over the workspace; it opens at the privacy section unless told another. It sits in
 * the dialog frame's layer and backdrop; Escape closes it and the focus stays inside.
 */
export function SettingsPanel({ onClose, initialSection = 'privacy' }: { onClose: () => void; initialSection?: Section }) {
  const [section, setSection] = useState<Section>(initialSection);
  const panel = useRef<HTMLDivElement>(null);
  useEscape(onClose);
  useFocusTrap(panel);
  return (
    <div class="dialog-layer">
      <button type="button" class="dialog-layer__backdrop" aria-label="Ayarları kapat" onClick={onClose} />
      <div ref={panel} tabIndex={-1} class="settings-panel" role="dialog" aria-modal="true" aria-label="Ayarlar">
        <CardTitleBar title="Ayarlar" onClose={onClose} />
        <div class="settings-panel__body">
          <nav class="settings-nav" aria-label="Ayar bölümleri">
            {SECTIONS.map((s) => (
              <button
                key={s.id}
                type="button"
                class={`settings-nav__item${section === s.id ? ' settings-nav__item--current' : ''}`}
                aria-current={section === s.id ? 'true' : undefined}
                data-autofocus={section === s.id ? '' : undefined}
                onClick={() => setSection(s.id)}
              >
                {s.icon()}
                {s.label}
              </button>
            ))}
          </nav>
          <div class="settings-content thin-scroll" role="region" aria-label="Ayar ayrıntıları" tabIndex={0}>
            {section === 'privacy' ? <PrivacySection /> : section === 'vault' ? <VaultSection /> : <ConnectionSection />}
          </div>
        </div>
      </div>
    </div>
  );
}
