import { useRef } from 'preact/hooks';
import { IconChevronRight, IconGear, IconLock, useEscape, useFocusTrap, useMenuArrows } from '../controls';

/** The account menu; Escape closes it, the focus starts at its first item, the arrows move it. */
export function AccountMenu({ onClose, onSettings, onLock }: { onClose: () => void; onSettings: () => void; onLock: () => void }) {
  const menu = useRef<HTMLDivElement>(null);
  useEscape(onClose);
  useFocusTrap(menu);
  useMenuArrows(menu);
  return (
    <>
      <button type="button" class="menu-dismiss" aria-label="Menüyü kapat" onClick={onClose} />
      <div ref={menu} class="account-menu" role="menu">
        <button type="button" role="menuitem" class="account-menu__item" onClick={onSettings}>
          <IconGear />
          <span class="account-menu__label">Ayarlar</span>
          <IconChevronRight />
        </button>
        <div class="account-menu__rule" role="separator" />
        <button type="button" role="menuitem" class="account-menu__item" onClick={onLock}>
          <IconLock />
          <span class="account-menu__label">Kasayı kilitle</span>
          <IconChevronRight />
        </button>
      </div>
    </>
  );
}
