import { useStore } from '../state/store';
import { IconButton, IconCross, SectionLabel } from '../controls';
import { AddValue } from './dictionary/AddParty';
import { useMasking } from './maskingSettings';

/**
 * The values never masked anywhere in the vault: a marked value the user clicked in the
 * preview ("Bir daha maskeleme") lands here, and can be taken out or added by hand.
 */
export function ExceptionsSection() {
  const masking = useMasking();
  const { exceptions } = useStore(masking);
  return (
    <>
      <SectionLabel>Maskelenmeyecek değerler</SectionLabel>
      <p class="settings-hint">
        Bu değerler kasadaki hiçbir metinde maskelenmez. Önizlemede işaretli bir değere tıklayıp “Bir daha maskeleme” dediğinizde buraya
        eklenir.
      </p>
      <div class="party-chips" data-testid="exceptions">
        {exceptions.map((text) => (
          <span key={text} class="party-chip">
            <span class="party-chip__value">{text}</span>
            <IconButton label={`${text} değerini listeden çıkar`} icon={<IconCross />} onClick={() => void masking.removeException(text)} />
          </span>
        ))}
        <AddValue
          button="+ Değer ekle"
          placeholder="Maskelenmeyecek değer"
          fieldLabel="Maskelenmeyecek değer"
          onAdd={(text) => void masking.addException(text)}
        />
      </div>
    </>
  );
}
