import { useMemo, useState } from 'preact/hooks';
import { useStore } from '../state/store';
import { Button, IconPlus, SearchField } from '../controls';
import { useConversationSearch, type SearchSnippet } from './conversationSearch';
import { ConversationRow } from './ConversationRow';
import './search.css';
import { DeleteDialog } from './DeleteDialog';
import { matchesSearch, timeLabel, type Conversation } from './model';
import { useChat } from './controller';

export function ConversationList() {
  const chat = useChat();
  const state = useStore(chat);
  const [query, setQuery] = useState('');
  const [menuFor, setMenuFor] = useState<string | null>(null);
  const [deleting, setDeleting] = useState<Conversation | null>(null);

  const found = useConversationSearch(chat.invoke, query, state.list);

  const rows = useMemo(() => {
    const now = new Date();
    return state.list.map((c) => ({ ...c, time: timeLabel(c.updatedAt, now), snippet: null as SearchSnippet | null }));
  }, [state.list]);
  // The core's answer once it is in; until then the titles the page holds.
  const matching = found.hits
    ? found.hits.map((hit) => ({ ...hit, time: timeLabel(hit.updatedAt, new Date()) }))
    : rows.filter((row) => matchesSearch(row.title, query));
  const local = matching.filter((row) => row.locality !== 'cloud');
  const cloud = matching.filter((row) => row.locality === 'cloud');
  const searching = query.trim() !== '';

  const renderRow = (row: (typeof rows)[number]) => (
    <ConversationRow
      key={row.id}
      row={row}
      active={row.id === state.activeId}
      menuOpen={menuFor === row.id}
      onSelect={() => chat.select(row.id, row.snippet?.messageId ?? null)}
      onToggleMenu={() => setMenuFor((open) => (open === row.id ? null : row.id))}
      onCloseMenu={() => setMenuFor(null)}
      onRename={(title) => void chat.rename(row.id, title)}
      onDelete={() => {
        setMenuFor(null);
        setDeleting(row);
      }}
    />
  );

  return (
    <aside class="conv-list" aria-label="Sohbetler">
      <div class="conv-list__top">
        <Button variant="primary" size="large" wide icon={<IconPlus />} onClick={() => chat.startNew()}>
          Yeni yerel sohbet
        </Button>
        <SearchField label="Sohbetlerde ara" value={query} onValue={setQuery} />
      </div>
      <div class="conv-list__scroll thin-scroll" role="region" aria-label="Sohbet listesi" tabIndex={0}>
        {found.error && (
          <p class="conv-list__error" role="alert">
            {found.error}
          </p>
        )}
        <div class="conv-group">
          <span class="conv-group__dot conv-group__dot--local" aria-hidden="true" />
          <span class="conv-group__name">CİHAZDA</span>
          <span class="conv-group__count">{local.length}</span>
        </div>
        {local.length > 0 ? (
          local.map(renderRow)
        ) : (
          <p class="conv-list__empty">
            {searching ? 'Eşleşen sohbet yok.' : 'Henüz sohbet yok. “Yeni yerel sohbet” ile başlayın.'}
          </p>
        )}
        {cloud.length > 0 && (
          <>
            <div class="conv-group">
              <span class="conv-group__dot conv-group__dot--cloud" aria-hidden="true" />
              <span class="conv-group__name">BULUTTAN</span>
              <span class="conv-group__count">{cloud.length}</span>
            </div>
            {cloud.map(renderRow)}
          </>
        )}
      </div>
      {deleting && (
        <DeleteDialog
          title={deleting.title}
          onCancel={() => setDeleting(null)}
          onConfirm={() => {
            const id = deleting.id;
            setDeleting(null);
            void chat.remove(id);
          }}
        />
      )}
    </aside>
  );
}
