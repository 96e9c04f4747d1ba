import type { ComponentChildren } from 'preact';
import { useRef, useState } from 'preact/hooks';
import { IconBin, IconPencil, IconThreeDots, TextField, useEscape, useFocusTrap, useMenuArrows } from '../controls';
import type { SearchSnippet } from './conversationSearch';
import type { Conversation } from './model';

export const TITLE_MAX_LENGTH = 120;

interface RowProps {
  row: Conversation & { time: string; snippet?: SearchSnippet | null };
  active: boolean;
  menuOpen: boolean;
  onSelect: () => void;
  onToggleMenu: () => void;
  onCloseMenu: () => void;
  onRename: (title: string) => void;
  onDelete: () => void;
}

export function ConversationRow({ row, active, menuOpen, onSelect, onToggleMenu, onCloseMenu, onRename, onDelete }: RowProps) {
  const [editing, setEditing] = useState(false);
  if (editing) {
    return (
      <RenameBox
        title={row.title}
        onDone={(next) => {
          setEditing(false);
          if (next !== null) onRename(next);
        }}
      />
    );
  }
  const cloud = row.locality === 'cloud';
  return (
    <div class={`conv-row${active ? ' conv-row--active' : ''}${menuOpen ? ' conv-row--menu' : ''}`}>
      <button type="button" class="conv-row__main" onClick={onSelect} aria-current={active ? 'true' : undefined}>
        <span class="conv-row__title">{row.title}</span>
        {row.snippet && (
          <span class="conv-row__snippet" data-testid="search-snippet">
            {row.snippet.before}
            <mark>{row.snippet.match}</mark>
            {row.snippet.after}
          </span>
        )}
        <span class="conv-row__meta">
          <span class={`conv-row__badge conv-row__badge--${cloud ? 'cloud' : 'local'}`}>
            <span class="conv-row__badge-dot" aria-hidden="true" />
            {cloud ? 'BULUTTAN' : 'CİHAZDA'}
          </span>
          <span class="conv-row__time">{row.time}</span>
        </span>
      </button>
      <button
        type="button"
        class="conv-row__actions"
        aria-label={`${row.title} için işlemler`}
        aria-haspopup="menu"
        aria-expanded={menuOpen}
        onClick={onToggleMenu}
      >
        <IconThreeDots />
      </button>
      {menuOpen && (
        <>
          <button type="button" class="menu-dismiss" aria-label="Menüyü kapat" onClick={onCloseMenu} />
          <RowMenu onClose={onCloseMenu}>
            <button
              type="button"
              role="menuitem"
              class="row-menu__item"
              onClick={() => {
                onCloseMenu();
                setEditing(true);
              }}
            >
              <IconPencil />
              Yeniden adlandır
            </button>
            <button type="button" role="menuitem" class="row-menu__item row-menu__item--danger" onClick={onDelete}>
              <IconBin />
              Sil
            </button>
          </RowMenu>
        </>
      )}
    </div>
  );
}

/** The inline title editor: Enter or leaving the field saves, Escape gives up. */
function RenameBox({ title, onDone }: { title: string; onDone: (next: string | null) => void }) {
  const ref = useRef<HTMLInputElement>(null);
  const finished = useRef(false);
  const finish = (save: boolean) => {
    if (finished.current) return;
    finished.current = true;
    if (!save) return onDone(null);
    const next = (ref.current?.value ?? '').trim();
    onDone(next !== '' && next !== title ? next : null);
  };
  return (
    <div class="conv-row conv-row--editing">
      <TextField
        inputRef={ref}
        class="conv-row__edit"
        defaultValue={title}
        maxLength={TITLE_MAX_LENGTH}
        aria-label="Sohbet adı"
        focusOnMount
        selectOnMount
        onEnter={() => finish(true)}
        onEscape={() => finish(false)}
        onBlur={() => finish(true)}
      />
      <div class="conv-row__hint">Enter kaydeder · Esc vazgeçer</div>
    </div>
  );
}

/** The row's menu; Escape closes it, the focus starts at its first item, the arrows move it. */
function RowMenu({ onClose, children }: { onClose: () => void; children: ComponentChildren }) {
  const menu = useRef<HTMLDivElement>(null);
  useEscape(onClose);
  useFocusTrap(menu);
  useMenuArrows(menu);
  return (
    <div ref={menu} class="row-menu" role="menu">
      {children}
    </div>
  );
}
