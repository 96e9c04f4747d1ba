import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { Button, IconCross } from '../../controls';
import type { PartyKind } from '../maskingSettings';
import { KindOptions } from './KindOptions';

/** "+ Ad ekle", which opens into a name field, a kind selector, "Ekle" and a cross. */
export function AddParty({ onAdd }: { onAdd: (text: string, kind: PartyKind) => void }) {
  const [open, setOpen] = useState(false);
  const [text, setText] = useState('');
  const [kind, setKind] = useState<PartyKind>('kisi');
  const field = useRef<HTMLInputElement>(null);

  // The field takes the focus before the first paint, so a key pressed at once (Escape
  // folding the field) reaches the field and not the panel around it.
  useLayoutEffect(() => {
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
        + Ad ekle
      </button>
    );
  }
  return (
    <span class="party-form">
      <input
        ref={field}
        class="field party-form__input"
        placeholder="Ad ya da unvan"
        aria-label="Sözlüğe eklenecek ad"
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
      <select class="field party-form__kind" aria-label="Tür" value={kind} onChange={(e) => setKind(e.currentTarget.value as PartyKind)}>
        <KindOptions />
      </select>
      <Button variant="secondary" onClick={add}>
        Ekle
      </Button>
      <button type="button" class="party-form__cancel" aria-label="Vazgeç" onClick={collapse}>
        <IconCross aria-hidden="true" />
      </button>
    </span>
  );
}
