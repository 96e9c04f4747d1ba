import { useEffect, useRef, useState } from 'preact/hooks';
import { useApp } from '../app/context';
import { useStore } from '../app/store';
import { Badge, Button, Card, IconCross, IconShieldCheck, SectionHeading, SectionLabel, Switch } from '../controls';
import { ruleShownOn, type DictionaryItem, type RuleId } from './maskingSettings';
import { PARTY_KINDS, RULE_ROWS } from './rules';

/** Privacy and masking: the masking switch, the rules, the party dictionary, ask-before-send. */
export function PrivacySection() {
  const { masking } = useApp();
  const { value, dictionary, exceptions, error } = useStore(masking);

  return (
    <section aria-labelledby="settings-privacy">
      <SectionHeading
        id="settings-privacy"
        title="Gizlilik ve Maskeleme"
        description="Bu kurallar, yapay zekâya gönderilmeden önce metinden hangi verilerin ayıklanacağını belirler."
      />
      {error && (
        <p class="settings-error" role="alert">
          {error}
        </p>
      )}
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

      <SectionLabel>Taraf adları sözlüğü</SectionLabel>
      <p class="settings-hint">
        Buraya eklediğiniz adlar metinde her geçtiğinde kesin olarak maskelenir — kişi adı tespitinin en güvenilir kaynağı budur.
      </p>
      <div class="party-chips">
        {dictionary.map((item: DictionaryItem, i) => (
          <ValueChip
            key={`${item.value}-${i}`}
            text={item.value}
            removeLabel={`${item.value} adını sözlükten çıkar`}
            onRemove={() => void masking.removeParty(item.value)}
          />
        ))}
        <AddValue
          button="+ Ad ekle"
          placeholder="Ad ya da unvan"
          fieldLabel="Sözlüğe eklenecek ad"
          kinds={PARTY_KINDS}
          onAdd={(text, kind) => void masking.addParty(text, kind as RuleId)}
        />
      </div>

      <SectionLabel>Maskelenmeyecek değerler</SectionLabel>
      <p class="settings-hint">
        Bu değerler kasadaki hiçbir metinde maskelenmez. Önizlemede işaretli bir değere tıklayıp “Bir daha maskeleme” dediğinizde buraya
        eklenir.
      </p>
      <div class="party-chips" data-testid="exceptions">
        {exceptions.map((text) => (
          <ValueChip
            key={text}
            text={text}
            removeLabel={`${text} değerini listeden çıkar`}
            onRemove={() => void masking.removeException(text)}
          />
        ))}
        <AddValue
          button="+ Değer ekle"
          placeholder="Maskelenmeyecek değer"
          fieldLabel="Maskelenmeyecek değer"
          onAdd={(text) => void masking.addException(text)}
        />
      </div>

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

function ValueChip({ text, removeLabel, onRemove }: { text: string; removeLabel: string; onRemove: () => void }) {
  return (
    <span class="party-chip">
      <span class="party-chip__value">{text}</span>
      <button type="button" class="party-chip__remove" aria-label={removeLabel} onClick={onRemove}>
        <IconCross aria-hidden="true" />
      </button>
    </span>
  );
}

interface AddValueProps {
  button: string;
  placeholder: string;
  fieldLabel: string;
  /** The kind selector's choices; none shows no selector. */
  kinds?: readonly { id: string; label: string }[];
  onAdd: (text: string, kind: string) => void;
}

/** A dashed button ("+ Ad ekle") that opens into a field, a kind selector, "Ekle" and a cross. */
function AddValue({ button, placeholder, fieldLabel, kinds, onAdd }: AddValueProps) {
  const [open, setOpen] = useState(false);
  const [text, setText] = useState('');
  const [kind, setKind] = useState<string>('kisi');
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (open) field.current?.focus();
  }, [open]);

  const collapse = () => {
    setOpen(false);
    setText('');
    setKind('kisi');
  };
  const add = () => {
    if (text.trim() === '') return;
    onAdd(text, kind);
    collapse();
  };

  if (!open) {
    return (
      <button type="button" class="party-add" onClick={() => setOpen(true)}>
        {button}
      </button>
    );
  }
  return (
    <span class="party-form">
      <input
        ref={field}
        class="field party-form__input"
        placeholder={placeholder}
        aria-label={fieldLabel}
        value={text}
        onInput={(e) => setText(e.currentTarget.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter') {
            e.preventDefault();
            add();
          } else if (e.key === 'Escape') {
            e.preventDefault();
            collapse();
          }
        }}
      />
      {kinds && (
        <select class="field party-form__kind" aria-label="Tür" value={kind} onChange={(e) => setKind(e.currentTarget.value)}>
          {kinds.map((k) => (
            <option key={k.id} value={k.id}>
              {k.label}
            </option>
          ))}
        </select>
      )}
      <Button variant="secondary" onClick={add}>
        Ekle
      </Button>
      <button type="button" class="party-form__cancel" aria-label="Vazgeç" onClick={collapse}>
        <IconCross aria-hidden="true" />
      </button>
    </span>
  );
}
