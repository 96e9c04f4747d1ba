import { useStore } from '../state/store';
import { Badge, Card, IconShieldCheck, SectionHeading, SectionLabel, Switch } from '../controls';
import { DictionarySection } from './dictionary/DictionarySection';
import { ExceptionsSection } from './ExceptionsSection';
import { ruleShownOn } from './maskingSettings';
import { RULE_ROWS } from './rules';
import { useMasking } from './maskingSettings';

/**
 * Privacy and masking: the masking switch, the rules, the party dictionary, the values never
 * masked, ask-before-send.
 */
export function PrivacySection() {
  const masking = useMasking();
  const { value, error } = useStore(masking);

  return (
    <section aria-labelledby="settings-privacy">
      <SectionHeading
        id="settings-privacy"
        title="Gizlilik ve Maskeleme"
        description="Bu kurallar, yapay zekâya gönderilmeden önce metinden hangi verilerin ayıklanacağını belirler."
        error={error}
      />
      <Card tone="local" class="settings-card settings-card--row settings-master">
        <IconShieldCheck class="settings-card__icon settings-card__icon--local" aria-hidden="true" />
        <div class="settings-card__text">
          <div class="settings-card__title">Giden metinde maskeleme</div>
          <div class="settings-card__line settings-card__line--local">
            Kapatırsanız gerçek adlar ve kimlik bilgileri sunucuya olduğu gibi gider.
          </div>
        </div>
        <Switch checked={value.enabled} label="Giden metinde maskeleme" onChange={(on) => void masking.setEnabled(on)} />
      </Card>

      <SectionLabel>Varlık türleri</SectionLabel>
      <Card class={`rule-list${value.enabled ? '' : ' rule-list--off'}`}>
        {RULE_ROWS.map((row) => (
          <div key={row.id} class="rule-row" data-rule={row.id}>
            <span class="rule-row__label">{row.label}</span>
            {row.mediumConfidence && <Badge tone="cloud">Orta güven</Badge>}
            <span class="rule-row__fill" />
            <code class="rule-row__token">{row.token}</code>
            <Switch
              checked={ruleShownOn(value, row.id)}
              label={row.label}
              disabled={!value.enabled}
              onChange={(on) => void masking.setRule(row.id, on)}
            />
          </div>
        ))}
      </Card>

      <DictionarySection />
      <ExceptionsSection />

      <Card class="settings-card settings-card--row settings-ask">
        <div class="settings-card__text">
          <div class="settings-card__title">Göndermeden önce önizleme sor</div>
          <div class="settings-card__line">Her mesajda “ne gönderiliyor” ekranını göster.</div>
        </div>
        <Switch
          checked={value.askBeforeSend}
          label="Göndermeden önce önizleme sor"
          onChange={(on) => void masking.setAskBeforeSend(on)}
        />
      </Card>
    </section>
  );
}
