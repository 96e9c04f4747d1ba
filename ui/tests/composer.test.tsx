import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { App } from '../src/app/App';
import type { MaskEntry, Message } from '../src/chat/model';
import { FakeCore, vaultStatus } from './fakeBridge';

afterEach(cleanup);

const ali: MaskEntry = { token: '[KİŞİ_1]', real: 'Ali Veli', kind: 'kisi', kindLabel: 'Kişi' };
const tckn: MaskEntry = { token: '[TCKN_1]', real: '10000000146', kind: 'tckn', kindLabel: 'T.C. kimlik no' };

function core(settings: { enabled?: boolean; askBeforeSend?: boolean } = {}, messages: Message[] = [], entries: MaskEntry[] = []) {
  return new FakeCore()
    .on('vault_status', () => vaultStatus({ unlocked: true, mode: 'keychain' }))
    .on('conversation_list', () => [{ id: 'c1', title: 'Dava', locality: 'local', updatedAt: '2026-12-15T10:00:00+00:00' }])
    .on('message_list', () => messages)
    .on('mapping_table', () => entries)
    .on('masking_settings_get', () => ({ enabled: true, rules: {}, askBeforeSend: true, ...settings }))
    .on('masking_settings_set', () => null)
    .on('dictionary_list', () => [])
    .on('vault_prefs_get', () => ({ autoLockMinutes: 0 }))
    .on('conversation_prefs_get', () => ({ askBeforeSend: true }));
}

async function start(c: FakeCore) {
  render(<App invoke={c.invoke} />);
  await screen.findByText('KASA AÇIK');
  // The newest conversation is open once the list has loaded.
  await screen.findByRole('heading', { name: 'Dava' });
  return screen.getByRole('textbox', { name: 'Mesaj' }) as HTMLTextAreaElement;
}

describe('composer', () => {
  it('Enter opens the preview; Shift+Enter does not send; the dialog shows both texts and the table; Vazgeç keeps the draft', async () => {
    const c = core().on('masking_preview', () => ({ masked: 'Müvekkil [KİŞİ_1], TC [TCKN_1]', replaced: 2, entries: [ali, tckn] }));
    const field = await start(c);
    await screen.findByText('Maskeleme açık');
    const send = screen.getByRole('button', { name: 'Gönder' }) as HTMLButtonElement;
    expect(send.disabled).toBe(true);
    fireEvent.input(field, { target: { value: '   ' } });
    expect(send.disabled).toBe(true);
    fireEvent.input(field, { target: { value: 'Müvekkil Ali Veli, TC 10000000146' } });
    expect(send.disabled).toBe(false);
    fireEvent.keyDown(field, { key: 'Enter', shiftKey: true });
    expect(c.names()).not.toContain('masking_preview');
    fireEvent.keyDown(field, { key: 'Enter' });
    const dialog = await screen.findByRole('dialog', { name: 'Yapay zekâya gönderilecek metin' });
    expect(within(dialog).getByTestId('masked-text').textContent).toBe('Müvekkil [KİŞİ_1], TC [TCKN_1]');
    const plain = within(dialog).getByTestId('plain-text');
    expect(plain.textContent).toBe('Müvekkil Ali Veli, TC 10000000146');
    expect([...plain.querySelectorAll('.sent-dialog__entity')].map((e) => e.textContent)).toEqual(['Ali Veli', '10000000146']);
    expect(within(dialog).getByText('2 kayıt')).toBeTruthy();
    const rows = dialog.querySelectorAll('.mapping__row');
    expect([...rows].map((r) => r.textContent)).toEqual(['[KİŞİ_1]←Ali VeliKişi', '[TCKN_1]←10000000146T.C. kimlik no']);
    fireEvent.click(within(dialog).getByRole('button', { name: 'Vazgeç' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(c.names()).not.toContain('masking_commit');
    expect(field.value).toBe('Müvekkil Ali Veli, TC 10000000146');
  });

  it('the chip asks before switching masking off; while off a warning stays with the way back', async () => {
    const c = core();
    await start(c);
    const chip = await screen.findByRole('switch', { name: 'Maskeleme açık' });
    expect(screen.getByText('Bu sohbet cihazınızda saklanıyor. Yapay zekâya yalnızca maskelenmiş metin gönderilir.')).toBeTruthy();
    fireEvent.click(chip);
    let dialog = screen.getByRole('dialog', { name: 'Maskeleme kapatılsın mı?' });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Vazgeç' }));
    expect(screen.getByRole('switch', { name: 'Maskeleme açık' })).toBeTruthy();
    expect(c.names()).not.toContain('masking_settings_set');

    fireEvent.click(chip);
    dialog = screen.getByRole('dialog', { name: 'Maskeleme kapatılsın mı?' });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Maskelemeyi kapat' }));
    expect(screen.getByRole('switch', { name: 'Maskeleme kapalı' }).getAttribute('aria-checked')).toBe('false');
    expect(screen.getByRole('status').textContent).toContain('Maskeleme kapalı — gerçek adlar ve kimlik bilgileri sunucuya olduğu gibi gider.');
    // The conversation's own loads (messages, files) may still be arriving: look at the settings call.
    const lastSettings = () => c.calls.filter((call) => call.command === 'masking_settings_set').at(-1);
    expect(lastSettings()).toMatchObject({ args: { settings: { enabled: false } } });

    fireEvent.click(screen.getByRole('button', { name: 'Maskelemeyi aç' }));
    expect(screen.getByRole('switch', { name: 'Maskeleme açık' })).toBeTruthy();
    expect(screen.queryByText('Maskelemeyi aç')).toBeNull();
    await waitFor(() => expect(lastSettings()).toMatchObject({ args: { settings: { enabled: true } } }));
  });
});

describe('sent-text dialog', () => {
  it('a message stored without a sent text shows the dashed notice and the no-value line', async () => {
    const old: Message = { id: 'm1', role: 'user', content: 'Ali Veli geldi', sentContent: null, createdAt: '2026-08-10T10:00:00+00:00' };
    await start(core({}, [old], [ali]));
    // Split against the whole table, so its footer counts one masked value.
    fireEvent.click(await screen.findByRole('button', { name: 'Ne gönderildi?' }));
    const dialog = screen.getByRole('dialog', { name: 'Yapay zekâya gönderilen metin' });
    expect(within(dialog).getByText('Bu mesaj, gönderilen metnin kaydedilmediği eski bir sürümle gönderildi. Tahmin göstermek yerine boş bırakıldı.')).toBeTruthy();
    expect(within(dialog).getByText('0 kayıt')).toBeTruthy();
    expect(within(dialog).getByText('Bu metinde maskelenecek bir değer bulunmadı — sunucuya yazdığınız hâliyle gider.')).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Kapat' }));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('a masked message shows its sent text and only the entries whose token it holds', async () => {
    const msg: Message = { id: 'm1', role: 'user', content: 'Ali Veli geldi', sentContent: '[KİŞİ_1] geldi', createdAt: '2026-08-10T10:00:00+00:00' };
    await start(core({}, [msg], [ali, tckn]));
    fireEvent.click(await screen.findByRole('button', { name: 'Ne gönderildi?' }));
    const dialog = screen.getByRole('dialog', { name: 'Yapay zekâya gönderilen metin' });
    expect(within(dialog).getByTestId('masked-text').textContent).toBe('[KİŞİ_1] geldi');
    expect(within(dialog).getByText('1 kayıt')).toBeTruthy();
    expect(dialog.querySelectorAll('.mapping__row')).toHaveLength(1);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('lifecycle across a lock', () => {
  it('an open preview and its box survive a lock and open again after the unlock', async () => {
    let open = true;
    const c = core()
      .on('vault_status', () => vaultStatus({ unlocked: open, mode: 'keychain' }))
      .on('vault_lock', () => {
        open = false;
        return null;
      })
      .on('vault_unlock', () => {
        open = true;
        return null;
      })
      .on('masking_preview', () => ({ masked: '[KİŞİ_1] geldi', replaced: 1, entries: [ali] }));
    const field = await start(c);
    fireEvent.input(field, { target: { value: 'Ali Veli geldi' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    const box = (await screen.findByRole('checkbox', { name: 'Bu sohbette bir daha sorma' })) as HTMLInputElement;
    fireEvent.click(box);
    expect(box.checked).toBe(true);

    fireEvent.click(screen.getByRole('button', { name: 'Hesap menüsü' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Kasayı kilitle' }));
    await screen.findByRole('button', { name: 'Kasayı aç' });
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Kasayı aç' }));
    const dialog = await screen.findByRole('dialog', { name: 'Yapay zekâya gönderilecek metin' });
    expect(within(dialog).getByTestId('masked-text').textContent).toBe('[KİŞİ_1] geldi');
    expect((within(dialog).getByRole('checkbox', { name: 'Bu sohbette bir daha sorma' }) as HTMLInputElement).checked).toBe(true);
    fireEvent.click(within(dialog).getByRole('button', { name: 'Vazgeç' }));
    expect((screen.getByRole('textbox', { name: 'Mesaj' }) as HTMLTextAreaElement).value).toBe('Ali Veli geldi');
  });
});
