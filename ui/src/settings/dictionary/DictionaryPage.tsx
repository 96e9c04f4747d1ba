import { Button, IconButton, IconCross } from '../../controls';
import type { DictionaryItem, PartyKind } from '../maskingSettings';
import { KindOptions } from './KindOptions';

/** Entries on screen at once: a page of the dictionary, never all of it. */
export const PAGE_SIZE = 100;

interface Props {
  /** The entries that pass the search and the filter. */
  items: readonly DictionaryItem[];
  page: number;
  pages: number;
  /** The whole dictionary's size. */
  total: number;
  onPage: (page: number) => void;
  onKind: (value: string, kind: PartyKind) => void;
  onRemove: (value: string) => void;
}

const count = (n: number) => n.toLocaleString('tr-TR');

/** One page of entries, each with its kind selector and remove button, and the page controls. */
export function DictionaryPage({ items, page, pages, total, onPage, onKind, onRemove }: Props) {
  if (total === 0) return <p class="dictionary__empty">Sözlükte henüz ad yok.</p>;
  if (items.length === 0) return <p class="dictionary__empty">Aramaya uyan ad yok.</p>;
  const first = page * PAGE_SIZE;
  const onScreen = items.slice(first, first + PAGE_SIZE);
  return (
    <>
      <ul class="dictionary__list" aria-label="Sözlükteki adlar">
        {onScreen.map((item) => (
          <li key={item.value} class="party-chip">
            <span class="party-chip__value">{item.value}</span>
            <select
              class="party-chip__kind"
              aria-label={`${item.value} türü`}
              value={item.kind}
              onChange={(e) => onKind(item.value, e.currentTarget.value as PartyKind)}
            >
              <KindOptions />
            </select>
            <IconButton label={`${item.value} adını sözlükten çıkar`} icon={<IconCross />} onClick={() => onRemove(item.value)} />
          </li>
        ))}
      </ul>
      <div class="dictionary__pager">
        <span class="dictionary__range" role="status">
          {items.length === total
            ? `${count(first + 1)}–${count(first + onScreen.length)} / ${count(total)} ad`
            : `${count(first + 1)}–${count(first + onScreen.length)} / ${count(items.length)} eşleşen (toplam ${count(total)})`}
        </span>
        {pages > 1 && (
          <>
            <Button variant="dashed" disabled={page === 0} onClick={() => onPage(page - 1)}>
              Önceki sayfa
            </Button>
            <Button variant="dashed" disabled={page >= pages - 1} onClick={() => onPage(page + 1)}>
              Sonraki sayfa
            </Button>
          </>
        )}
      </div>
    </>
  );
}
