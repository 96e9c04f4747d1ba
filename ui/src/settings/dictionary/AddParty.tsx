import { useState } from 'preact/hooks';
import { Button, IconCross, TextField } from '../../controls';
import type { PartyKind } from '../maskingSettings';
import { KindOptions } from './KindOptions';

/** "+ Ad ekle", which opens into a name field, a kind selector, "Ekle" and a cross. */
export function AddParty({ onAdd }: { onAdd: (text: string, kind: PartyKind) => void }) {
  return (
    <AddValue button="+ Ad ekle" placeholder="Ad ya da unvan" fieldLabel="Sözlüğe eklenecek ad" withKind onAdd={onAdd} />
  );
}

interface AddValueProps {
  button: string;
  placeholder: string;
  fieldLabel: string;
  /** Whether a kind selector follows the field. */
  withKind?: boolean;
  onAdd: (text: string, kind: PartyKind) => void;
}

/** A dashed button that opens into a field (and a kind selector), "Ekle" and a cross. */
export function AddValue({ button, placeholder, fieldLabel, withKind = false, onAdd }: AddValueProps) {
  const [open, setOpen] = useState(false);
  const [text, setText] = useState('');
  const [kind, setKind] = useState<PartyKind>('kisi');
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
      <Button variant="dashed" onClick={() => setOpen(true)}>
        {button}
      </Button>
    );
  }
  return (
    <span class="party-form">
      {/* Focused before the first paint, so an Escape pressed at once folds the field and
          does not reach the panel around it. */}
      <TextField
        class="party-form__input"
        placeholder={placeholder}
        aria-label={fieldLabel}
        focusOnMount
        value={text}
        onValue={setText}
        onEnter={add}
        onEscape={collapse}
      />
      {withKind && (
        <select class="field party-form__kind" aria-label="Tür" value={kind} onChange={(e) => setKind(e.currentTarget.value as PartyKind)}>
          <KindOptions />
        </select>
      )}
      <Button variant="secondary" onClick={add}>
        Ekle
      </Button>
      <Button variant="ghost" class="party-form__cancel" aria-label="Vazgeç" icon={<IconCross aria-hidden="true" />} onClick={collapse} />
    </span>
  );
}
