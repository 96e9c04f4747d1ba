import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { App } from '../src/app/App';
import { FakeCore, vaultStatus } from './fakeBridge';

afterEach(cleanup);

function vaultCore(mode: 'keychain' | 'password' = 'keychain') {
  return new FakeCore()
    .on('vault_status', () => vaultStatus({ unlocked: true, mode, path: '/home/a/.local/share/com.orvane.masaustu/vault.db' }))
    .on('conversation_list', () => [])
    .on('masking_settings_get', () => ({ enabled: true, rules: { tckn: true, vkn: true, tel: true, esas: true, kisi: true, kurum: false }, askBeforeSend: true }))
    .on('dictionary_list', () => [{ value: 'Ayşe Kaya', kind: 'kisi' }])
    .on('masking_settings_set', () => null)
    .on('vault_prefs_get', () => ({ autoLockMinutes: 15 }));
}

async function openSettings(core: FakeCore) {
  render(<App invoke={core.invoke} />);
  await screen.findByText('KASA AÇIK');
  fireEvent.click(screen.getByRole('button', { name: 'Ayarlar' }));
  return screen.getByRole('dialog', { name: 'Ayarlar' });
}

const switchOf = (name: string) => screen.getByRole('switch', { name }) as HTMLButtonElement;

describe('privacy section', () => {
  it('opens at the privacy section; masking off greys out the rules and shows them off; on again shows the stored state', async () => {
    const core = vaultCore();
    const panel = await openSettings(core);
    expect(within(panel).getByRole('heading', { name: 'Gizlilik ve Maskeleme' })).toBeTruthy();
    await waitFor(() => expect(screen.getByText('Ayşe Kaya')).toBeTruthy());
    expect(switchOf('Kişi adı').getAttribute('aria-checked')).toBe('true');
    expect(switchOf('Kurum / şirket').getAttribute('aria-checked')).toBe('false');
    // A rule missing from the stored map counts as off.
    expect(switchOf('Adres').getAttribute('aria-checked')).toBe('false');
    expect(screen.getAllByText('Orta güven')).toHaveLength(2);

    fireEvent.click(switchOf('Giden metinde maskeleme'));
    // Sent once the settings' load is answered, whatever else the page asks meanwhile.
    await waitFor(() =>
      expect(core.calls.filter((c) => c.command === 'masking_settings_set').at(-1)).toMatchObject({ args: { settings: { enabled: false } } }),
    );
    for (const name of ['T.C. kimlik no', 'Kişi adı', 'Adres']) {
      expect(switchOf(name).getAttribute('aria-checked')).toBe('false');
      expect(switchOf(name).disabled).toBe(true);
    }
    expect(panel.querySelector('.rule-list--off')).not.toBeNull();
    fireEvent.click(switchOf('Giden metinde maskeleme'));
    expect(switchOf('Kişi adı').getAttribute('aria-checked')).toBe('true');
    expect(switchOf('Kurum / şirket').getAttribute('aria-checked')).toBe('false');
    expect(switchOf('Kişi adı').disabled).toBe(false);
  });

  it('the add control: Escape collapses without adding, Enter adds the trimmed name with its kind', async () => {
    const core = vaultCore().on('dictionary_add', () => null);
    await openSettings(core);
    fireEvent.click(screen.getByRole('button', { name: '+ Ad ekle' }));
    let field = screen.getByRole('textbox', { name: 'Sözlüğe eklenecek ad' }) as HTMLInputElement;
    await waitFor(() => expect(document.activeElement).toBe(field));
    fireEvent.input(field, { target: { value: 'Mehmet' } });
    fireEvent.keyDown(field, { key: 'Escape' });
    expect(screen.queryByRole('textbox', { name: 'Sözlüğe eklenecek ad' })).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: '+ Ad ekle' }));
    field = screen.getByRole('textbox', { name: 'Sözlüğe eklenecek ad' }) as HTMLInputElement;
    expect(field.value).toBe('');
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(core.names()).not.toContain('dictionary_add');
    fireEvent.input(field, { target: { value: '  Orvane Hukuk Ltd. ' } });
    fireEvent.change(screen.getByRole('combobox', { name: 'Tür' }), { target: { value: 'kurum' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(core.calls.find((c) => c.command === 'dictionary_add')?.args).toEqual({ value: 'Orvane Hukuk Ltd.', kind: 'kurum' });
    expect(screen.queryByRole('textbox', { name: 'Sözlüğe eklenecek ad' })).toBeNull();
  });

  it('removing a name while the core is unreachable shows it again with the error, also in the strip', async () => {
    const core = vaultCore().fail('dictionary_remove', 'Failed to fetch');
    await openSettings(core);
    fireEvent.click(await screen.findByRole('button', { name: 'Ayşe Kaya adını sözlükten çıkar' }));
    await waitFor(() => expect(screen.getAllByText('Failed to fetch').length).toBe(2));
    expect(screen.getByText('Ayşe Kaya')).toBeTruthy();
  });
});

describe('vault section', () => {
  async function openVaultSection(core: FakeCore) {
    const panel = await openSettings(core);
    fireEvent.click(within(panel).getByRole('button', { name: 'Kasa' }));
    return panel;
  }

  // Setting, changing and removing the password successfully are walked against the real core
  // in e2e/settings.spec.ts; here the rules while typing and what is sent.
  it('keychain mode: the set-password form checks while typing; Enter in the repeat field sends it', async () => {
    const core = vaultCore('keychain').on('vault_set_password', 'defer');
    await openVaultSection(core);
    expect(screen.getByText('Anahtar işletim sisteminin anahtar deposunda')).toBeTruthy();
    expect(screen.getByText('Kasa dosyası: /home/a/.local/share/com.orvane.masaustu/vault.db')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Parola koy' }));
    const next = screen.getByPlaceholderText('Yeni ana parola (en az 8 karakter)');
    const repeat = screen.getByPlaceholderText('Yeni parolayı tekrar yazın');
    const submit = screen.getByRole('button', { name: 'Parolayı koy' }) as HTMLButtonElement;
    expect(screen.queryByPlaceholderText('Mevcut ana parola')).toBeNull();
    fireEvent.input(next, { target: { value: '1234567' } });
    expect(screen.getByText('Parola en az 8 karakter olmalı.')).toBeTruthy();
    // An empty repeat field shows no mismatch line.
    expect(screen.queryByText('Parolalar eşleşmiyor.')).toBeNull();
    expect(submit.disabled).toBe(true);
    fireEvent.input(next, { target: { value: 'güçlü parola' } });
    fireEvent.input(repeat, { target: { value: 'güçlü parol' } });
    expect(screen.getByText('Parolalar eşleşmiyor.')).toBeTruthy();
    expect(submit.disabled).toBe(true);
    fireEvent.input(repeat, { target: { value: 'güçlü parola' } });
    expect(submit.disabled).toBe(false);
    fireEvent.keyDown(repeat, { key: 'Enter' });
    expect(core.calls.find((c) => c.command === 'vault_set_password')?.args).toEqual({ current: null, newPassword: 'güçlü parola' });
  });

  it('a failed change keeps the form open with its text and shows the error at the top', async () => {
    const core = vaultCore('password').fail('vault_set_password', 'Parola yanlış.');
    await openVaultSection(core);
    fireEvent.click(screen.getByRole('button', { name: 'Değiştir' }));
    fireEvent.input(screen.getByPlaceholderText('Mevcut ana parola'), { target: { value: 'eski parola' } });
    fireEvent.input(screen.getByPlaceholderText('Yeni ana parola (en az 8 karakter)'), { target: { value: 'yeni parola' } });
    fireEvent.input(screen.getByPlaceholderText('Yeni parolayı tekrar yazın'), { target: { value: 'yeni parola' } });
    fireEvent.click(screen.getByRole('button', { name: 'Parolayı değiştir' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Parola yanlış.');
    expect((screen.getByPlaceholderText('Mevcut ana parola') as HTMLInputElement).value).toBe('eski parola');
    expect(core.calls.find((c) => c.command === 'vault_set_password')?.args).toEqual({ current: 'eski parola', newPassword: 'yeni parola' });
  });

  it('remove: only the current password, a danger button that waits for it', async () => {
    const core = vaultCore('password').on('vault_remove_password', 'defer');
    await openVaultSection(core);
    fireEvent.click(screen.getByRole('button', { name: 'Kaldır' }));
    expect(screen.queryByPlaceholderText('Yeni ana parola (en az 8 karakter)')).toBeNull();
    const submit = screen.getByRole('button', { name: 'Parolayı kaldır' }) as HTMLButtonElement;
    expect(submit.disabled).toBe(true);
    expect(submit.className).toContain('btn--danger');
    fireEvent.input(screen.getByPlaceholderText('Mevcut ana parola'), { target: { value: 'x' } });
    fireEvent.click(submit);
    expect(core.calls.find((c) => c.command === 'vault_remove_password')?.args).toEqual({ current: 'x' });
  });

  it('a stored time that is not one of the choices is shown as its own choice', async () => {
    const core = vaultCore().on('vault_prefs_get', () => ({ autoLockMinutes: 120 }));
    await openVaultSection(core);
    const select = screen.getByRole('combobox', { name: 'Otomatik kilit süresi' }) as HTMLSelectElement;
    await waitFor(() => expect(select.value).toBe('120'));
    expect(select.selectedOptions[0].text).toBe('2 saat');
  });

  it('Escape closes the panel; the focus is inside it while it is open', async () => {
    await openSettings(vaultCore());
    const panel = screen.getByRole('dialog', { name: 'Ayarlar' });
    expect(panel.contains(document.activeElement)).toBe(true);
    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    expect(screen.queryByRole('dialog', { name: 'Ayarlar' })).toBeNull();
  });
});
