import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { App } from '../src/app/App';
import type { Conversation } from '../src/chat/model';
import type { VaultStatus } from '../src/vault/controller';
import { FakeCore, flush, vaultStatus } from './fakeBridge';

afterEach(cleanup);

const locked = (mode: VaultStatus['mode']): VaultStatus => vaultStatus({ mode });

describe('setup screen', () => {
  it('shows the path and checks the optional password', async () => {
    const core = new FakeCore().on('vault_status', () => vaultStatus({ exists: false, mode: null, path: '/home/a/vault.db' }));
    render(<App invoke={core.invoke} />);
    await screen.findByText('Kasanızı oluşturun');
    expect(screen.getByText('/home/a/vault.db')).toBeTruthy();
    const create = screen.getByRole('button', { name: 'Kasayı oluştur ve başla' }) as HTMLButtonElement;
    expect(create.disabled).toBe(false);

    fireEvent.click(screen.getByRole('switch', { name: 'Ek ana parola' }));
    expect(screen.getByText('Anahtar ana parolayla sarılır')).toBeTruthy();
    const first = screen.getByPlaceholderText('Ana parola (en az 8 karakter)') as HTMLInputElement;
    fireEvent.input(first, { target: { value: '1234567' } });
    expect(screen.getByText('Parola en az 8 karakter olmalı.')).toBeTruthy();
    expect(screen.getByText('Parolalar eşleşmiyor.')).toBeTruthy();
    expect(create.disabled).toBe(true);

    fireEvent.input(first, { target: { value: '12345678' } });
    fireEvent.input(screen.getByPlaceholderText('Parolayı tekrar yazın'), { target: { value: '12345678' } });
    expect(screen.queryByText('Parola en az 8 karakter olmalı.')).toBeNull();
    expect(screen.queryByText('Parolalar eşleşmiyor.')).toBeNull();
    expect(create.disabled).toBe(false);

    // Off hides the fields but keeps what was typed.
    fireEvent.click(screen.getByRole('switch', { name: 'Ek ana parola' }));
    expect(screen.queryByPlaceholderText('Ana parola (en az 8 karakter)')).toBeNull();
    fireEvent.click(screen.getByRole('switch', { name: 'Ek ana parola' }));
    expect((screen.getByPlaceholderText('Ana parola (en az 8 karakter)') as HTMLInputElement).value).toBe('12345678');
  });

  it('shows "Uygulama veri klasörü" without a path, and the create error verbatim', async () => {
    const core = new FakeCore()
      .on('vault_status', () => vaultStatus({ exists: false, mode: null, path: '' }))
      .fail('vault_create', 'Anahtar zincirine yazılamadı.');
    render(<App invoke={core.invoke} />);
    await screen.findByText('Uygulama veri klasörü');
    expect(screen.getAllByRole('main')).toHaveLength(1);
    fireEvent.click(screen.getByRole('button', { name: 'Kasayı oluştur ve başla' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Anahtar zincirine yazılamadı.');
  });
});

describe('unlock screens', () => {
  it('a keychain vault whose key cannot be read comes up in recovery entry, without error or password link', async () => {
    const core = new FakeCore().on('vault_status', () => locked('keychain')).fail('vault_unlock', 'okunamadı');
    render(<App invoke={core.invoke} />);
    await screen.findByText('Kasanızı açın');
    expect(screen.getByPlaceholderText('on iki kelimeyi boşlukla ayırarak yazın')).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.queryByText('Parolamı unuttum — kurtarma ifadesi')).toBeNull();
  });

  it('the keychain prompt turns into recovery entry with the error when its unlock fails', async () => {
    let open = true;
    const core = new FakeCore()
      .on('vault_status', () => ({ ...locked('keychain'), unlocked: open }))
      .on('conversation_list', () => [])
      .on('vault_lock', () => {
        open = false;
        return null;
      })
      .fail('vault_unlock', 'Erişim reddedildi.');
    render(<App invoke={core.invoke} />);
    await screen.findByText('KASA AÇIK');
    fireEvent.click(screen.getByRole('button', { name: 'Hesap menüsü' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Kasayı kilitle' }));
    await screen.findByText('Kasa kilitli');
    expect(screen.getByText('Kurtarma ifadesiyle aç')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Kasayı aç' }));
    await screen.findByText('Kasanızı açın');
    expect(screen.getByRole('alert').textContent).toBe('Erişim reddedildi.');
    expect(screen.getByPlaceholderText('on iki kelimeyi boşlukla ayırarak yazın')).toBeTruthy();
  });

  it('the recovery phrase is sent trimmed; the button waits for text', async () => {
    const core = new FakeCore().on('vault_status', () => locked(null)).fail('vault_unlock_with_recovery_phrase', 'Kurtarma ifadesi geçersiz.');
    render(<App invoke={core.invoke} />);
    const area = (await screen.findByPlaceholderText('on iki kelimeyi boşlukla ayırarak yazın')) as HTMLTextAreaElement;
    const open = screen.getByRole('button', { name: 'Kasayı aç' }) as HTMLButtonElement;
    fireEvent.input(area, { target: { value: '   \n ' } });
    expect(open.disabled).toBe(true);
    fireEvent.input(area, { target: { value: '  bir  İki üç \n' } });
    fireEvent.click(open);
    expect((await screen.findByRole('alert')).textContent).toBe('Kurtarma ifadesi geçersiz.');
    expect(core.calls.filter((c) => c.command === 'vault_unlock_with_recovery_phrase').at(-1)?.args).toEqual({ phrase: 'bir  İki üç' });
    expect(area.value).toBe('  bir  İki üç \n');
  });

  it('Enter in the password field submits the password exactly as typed, only when not empty', async () => {
    const core = new FakeCore().on('vault_status', () => locked('password')).fail('vault_unlock_with_password', 'Parola yanlış.');
    render(<App invoke={core.invoke} />);
    const field = (await screen.findByPlaceholderText('Ana parola')) as HTMLInputElement;
    fireEvent.keyDown(field, { key: 'Enter' });
    await flush();
    expect(core.names()).toEqual(['vault_status']);
    fireEvent.input(field, { target: { value: ' gizli ' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect((await screen.findByRole('alert')).textContent).toBe('Parola yanlış.');
    expect(core.calls.filter((c) => c.command === 'vault_unlock_with_password').at(-1)?.args).toEqual({ password: ' gizli ' });
    expect(field.value).toBe(' gizli ');
  });
});

describe('workspace', () => {
  const conversations: Conversation[] = [
    { id: 'a', title: 'Kira davası', locality: 'local', updatedAt: new Date().toISOString() },
    { id: 'b', title: 'Bulut notu', locality: 'cloud', updatedAt: 'bozuk' },
  ];

  function openVault(list: Conversation[]) {
    return new FakeCore()
      .on('vault_status', () => vaultStatus({ unlocked: true, mode: 'keychain' }))
      .on('conversation_list', () => list)
      .on('message_list', () => [])
      .on('mapping_table', () => [])
      .on('conversation_rename', () => null)
      // What the settings and idle-lock controllers read when the vault opens.
      .on('masking_settings_get', () => ({ enabled: true, rules: {}, askBeforeSend: true }))
      .on('dictionary_list', () => [])
      .on('vault_prefs_get', () => ({ autoLockMinutes: 0 }));
  }

  it('has one main landmark, the conversation, and keyboard-focusable scroll regions', async () => {
    render(<App invoke={openVault(conversations).invoke} />);
    await screen.findByText('0 mesaj · cihazınızda');
    expect(screen.getAllByRole('main').map((m) => m.getAttribute('aria-label'))).toEqual(['Sohbet']);
    expect(screen.getByRole('navigation', { name: 'Gezinme' })).toBeTruthy();
    for (const name of ['Mesajlar', 'Sohbet listesi']) {
      expect(screen.getByRole('region', { name }).tabIndex, name).toBe(0);
    }
  });

  it('shows both groups with counts, and the cloud group only when it has matches', async () => {
    render(<App invoke={openVault(conversations).invoke} />);
    await screen.findByText('0 mesaj · cihazınızda');
    expect(screen.getAllByText('BULUTTAN')).toHaveLength(2); // group header and the row badge
    fireEvent.input(screen.getByPlaceholderText('Sohbetlerde ara'), { target: { value: 'KİRA' } });
    expect(screen.queryByText('BULUTTAN')).toBeNull();
    fireEvent.input(screen.getByPlaceholderText('Sohbetlerde ara'), { target: { value: 'bulut' } });
    expect(screen.getByText('Eşleşen sohbet yok.')).toBeTruthy();
    expect(screen.getAllByText('BULUTTAN')).toHaveLength(2);
  });

  it('inline rename: same title or white space calls nothing, Escape keeps the title, Enter saves trimmed', async () => {
    const core = openVault(conversations);
    render(<App invoke={core.invoke} />);
    await screen.findByText('0 mesaj · cihazınızda');
    const startRename = () => {
      fireEvent.click(screen.getByRole('button', { name: 'Kira davası için işlemler' }));
      fireEvent.click(screen.getByRole('menuitem', { name: 'Yeniden adlandır' }));
      return screen.getByRole('textbox', { name: 'Sohbet adı' }) as HTMLInputElement;
    };
    let edit = startRename();
    expect(edit.value).toBe('Kira davası');
    expect(edit.maxLength).toBe(120);
    fireEvent.keyDown(edit, { key: 'Enter' });
    edit = startRename();
    fireEvent.input(edit, { target: { value: '   ' } });
    fireEvent.blur(edit);
    edit = startRename();
    fireEvent.input(edit, { target: { value: 'Başka' } });
    fireEvent.keyDown(edit, { key: 'Escape' });
    expect(screen.queryByRole('textbox', { name: 'Sohbet adı' })).toBeNull();
    expect(core.names()).not.toContain('conversation_rename');

    edit = startRename();
    fireEvent.input(edit, { target: { value: '  Kira davası 2 ' } });
    fireEvent.keyDown(edit, { key: 'Enter' });
    await waitFor(() => expect(core.names()).toContain('conversation_rename'));
    expect(core.calls.find((c) => c.command === 'conversation_rename')?.args).toEqual({ conversationId: 'a', title: 'Kira davası 2' });
  });

  it('the error strip shows a failing command text', async () => {
    const core = openVault(conversations).fail('message_list', 'Kasa kilitli. Önce kasayı açın.');
    render(<App invoke={core.invoke} />);
    expect((await screen.findByRole('alert')).textContent).toBe('Kasa kilitli. Önce kasayı açın.');
  });
});
