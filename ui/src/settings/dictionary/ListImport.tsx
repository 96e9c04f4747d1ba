import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { Button } from '../../controls';
import type { DictionaryItem, PartyKind } from '../maskingSettings';
import { PARTY_KINDS } from '../rules';
import { KindOptions } from './KindOptions';
import { parsePastedList, planAdditions, SKIP_REASON_TEXT, type ListedName } from './lists';

/** Lines of each preview list on screen; the rest are counted. */
const PREVIEW_LINES = 50;

interface Props {
  title: string;
  /** The names read from a file; null to paste them here. */
  names: ListedName[] | null;
  existing: readonly DictionaryItem[];
  onAdd: (items: DictionaryItem[]) => void;
  onCancel: () => void;
}

/**
 * Adding many names at once: a pasted column (or a file's names) and the kind for rows that
 * name none, with a preview of what will be added and of each line skipped and why. Nothing
 * is stored until the add button is pressed.
 */
export function ListImport({ title, names, existing, onAdd, onCancel }: Props) {
  const [text, setText] = useState('');
  const [kind, setKind] = useState<PartyKind>('kisi');
  const area = useRef<HTMLTextAreaElement>(null);
  const region = useRef<HTMLElement>(null);
  useEffect(() => {
    (area.current ?? region.current)?.focus();
  }, []);

  const plan = useMemo(
    () => planAdditions(names ?? parsePastedList(text), existing, kind),
    [names, text, existing, kind],
  );
  const more = (n: number) => (n > PREVIEW_LINES ? <li class="list-import__more">ve {n - PREVIEW_LINES} satır daha</li> : null);

  return (
    <section
      ref={region}
      class="list-import"
      aria-label={title}
      tabIndex={-1}
      onKeyDown={(e) => {
        if (e.key === 'Escape') {
          e.preventDefault();
          onCancel();
        }
      }}
    >
      <div class="list-import__title">{title}</div>
      {names === null && (
        <textarea
          ref={area}
          class="field list-import__text"
          aria-label="Eklenecek adlar, her satıra bir ad"
          placeholder={'Her satıra bir ad yazın ya da bir tablodan sütun yapıştırın.\nAyşe Işık\nKuzey Lojistik A.Ş.'}
          rows={6}
          value={text}
          onInput={(e) => setText(e.currentTarget.value)}
        />
      )}
      <label class="list-import__kind">
        {names === null ? 'Bu listedeki adların türü' : 'Türü yazılmamış satırların türü'}
        <select class="field" value={kind} onChange={(e) => setKind(e.currentTarget.value as PartyKind)}>
          <KindOptions />
        </select>
      </label>
      <div class="list-import__preview">
        <div>
          <div class="list-import__heading" data-testid="to-add">
            Eklenecek: {plan.add.length}
          </div>
          <ul class="list-import__lines">
            {plan.add.slice(0, PREVIEW_LINES).map((item) => (
              <li key={item.value}>
                {item.value} <span class="list-import__reason">{PARTY_KINDS.find((k) => k.id === item.kind)?.label}</span>
              </li>
            ))}
            {more(plan.add.length)}
          </ul>
        </div>
        <div>
          <div class="list-import__heading" data-testid="to-skip">
            Atlanacak: {plan.skipped.length}
          </div>
          <ul class="list-import__lines">
            {plan.skipped.slice(0, PREVIEW_LINES).map((line) => (
              <li key={line.line}>
                {line.line}. satır{line.value !== '' ? `: ${line.value}` : ''}{' '}
                <span class="list-import__reason">{SKIP_REASON_TEXT[line.reason]}</span>
              </li>
            ))}
            {more(plan.skipped.length)}
          </ul>
        </div>
      </div>
      <div class="list-import__actions">
        <Button variant="secondary" onClick={onCancel}>
          Vazgeç
        </Button>
        <Button onClick={() => onAdd(plan.add)} disabled={plan.add.length === 0}>
          {plan.add.length === 0 ? 'Eklenecek ad yok' : `${plan.add.length} adı ekle`}
        </Button>
      </div>
    </section>
  );
}
