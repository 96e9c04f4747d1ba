import { useMemo, useState } from 'preact/hooks';
import { useStore } from '../../state/store';
import { errorText } from '../../bridge';
import { Button, ErrorLine, SectionLabel, TextField } from '../../controls';
import type { DictionaryItem } from '../maskingSettings';
import { KindOptions } from './KindOptions';
import { AddParty } from './AddParty';
import { DictionaryPage, PAGE_SIZE } from './DictionaryPage';
import { ListImport } from './ListImport';
import { dictionaryToCsv, namesFromCsv, searchFold, type ListedName } from './lists';
import './dictionary.css';
import { useMasking } from '../maskingSettings';
import { useInvoke } from '../../state/services';

type KindFilter = 'all' | string;

/** A list on its way in: pasted by hand, or read from a file (names and kinds already read). */
type Incoming = { from: 'paste' } | { from: 'file'; name: string; names: ListedName[] };

/**
 * The party-name dictionary: add one name, paste or import many with a preview, export as CSV,
 * search (folded: "isik" finds "Işık") and filter by kind. Only one page of entries is on screen
 * at a time, so thousands of names stay quick to show and edit.
 */
export function DictionarySection() {
  const masking = useMasking();
  const invoke = useInvoke();
  const { dictionary } = useStore(masking);
  const [query, setQuery] = useState('');
  const [kind, setKind] = useState<KindFilter>('all');
  const [page, setPage] = useState(0);
  const [incoming, setIncoming] = useState<Incoming | null>(null);
  const [notice, setNotice] = useState<{ text: string; error: boolean } | null>(null);

  // Folded once per dictionary change, not once per keystroke.
  const folded = useMemo(() => dictionary.map((item) => searchFold(item.value)), [dictionary]);
  const shown = useMemo(() => {
    const needle = searchFold(query);
    return dictionary.filter(
      (item, i) => (kind === 'all' || item.kind === kind) && (needle === '' || folded[i].includes(needle)),
    );
  }, [dictionary, folded, query, kind]);
  const pages = Math.max(1, Math.ceil(shown.length / PAGE_SIZE));
  const current = Math.min(page, pages - 1);

  const exportCsv = async () => {
    setNotice(null);
    try {
      const path = await invoke('dictionary_csv_save', { text: dictionaryToCsv(dictionary) });
      if (path !== null) setNotice({ text: `${dictionary.length} ad dışa aktarıldı: ${path}`, error: false });
    } catch (failure) {
      setNotice({ text: errorText(failure), error: true });
    }
  };
  const importCsv = async () => {
    setNotice(null);
    try {
      const file = await invoke('dictionary_csv_open');
      if (file !== null) setIncoming({ from: 'file', name: file.name, names: namesFromCsv(file.text) });
    } catch (failure) {
      setNotice({ text: errorText(failure), error: true });
    }
  };
  const addList = async (items: DictionaryItem[]) => {
    setIncoming(null);
    setNotice({ text: `${items.length} ad ekleniyor…`, error: false });
    await masking.addParties(items);
    // A failure is shown with the section's other errors; the list then shows what the vault holds.
    setNotice(masking.get().error === null ? { text: `${items.length} ad sözlüğe eklendi.`, error: false } : null);
  };

  return (
    <div class="dictionary">
      <SectionLabel>Taraf adları sözlüğü</SectionLabel>
      <p class="settings-hint">
        Buraya eklediğiniz adlar metinde her geçtiğinde kesin olarak maskelenir — kişi adı tespitinin en güvenilir kaynağı budur.
      </p>
      <div class="dictionary__tools">
        <AddParty onAdd={(text, k) => void masking.addParty(text, k)} />
        <Button variant="dashed" onClick={() => setIncoming({ from: 'paste' })} disabled={incoming !== null}>
          Liste yapıştır
        </Button>
        <Button variant="dashed" onClick={() => void importCsv()} disabled={incoming !== null}>
          CSV içe aktar
        </Button>
        <Button variant="dashed" onClick={() => void exportCsv()} disabled={dictionary.length === 0}>
          CSV dışa aktar
        </Button>
      </div>
      {notice &&
        (notice.error ? (
          <ErrorLine text={notice.text} />
        ) : (
          <p class="dictionary__notice" role="status">
            {notice.text}
          </p>
        ))}
      {incoming && (
        <ListImport
          title={incoming.from === 'paste' ? 'Liste yapıştır' : `Dosyadan: ${incoming.name}`}
          names={incoming.from === 'file' ? incoming.names : null}
          existing={dictionary}
          onAdd={(items) => void addList(items)}
          onCancel={() => setIncoming(null)}
        />
      )}
      {dictionary.length > 0 && (
        <div class="dictionary__filters">
          <TextField
            type="search"
            class="dictionary__search"
            placeholder="Sözlükte ara"
            aria-label="Sözlükte ara"
            value={query}
            onValue={(value) => {
              setQuery(value);
              setPage(0);
            }}
          />
          <select
            class="field dictionary__kind"
            aria-label="Türe göre süz"
            value={kind}
            onChange={(e) => {
              setKind(e.currentTarget.value);
              setPage(0);
            }}
          >
            <option value="all">Tüm türler</option>
            <KindOptions />
          </select>
        </div>
      )}
      <DictionaryPage
        items={shown}
        page={current}
        pages={pages}
        total={dictionary.length}
        onPage={setPage}
        onKind={(value, k) => void masking.setPartyKind(value, k)}
        onRemove={(value) => void masking.removeParty(value)}
      />
    </div>
  );
}
