import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { App } from '../src/app/App';
import { setTransport } from '../src/bridge';
import { FakeCore, lockableWorkspaceCore, vaultStatus } from './fakeBridge';

afterEach(cleanup);

// The window's buttons are the desktop's own (a system header bar); the page draws none.
describe('window chrome', () => {
  it('the workspace and Settings draw no window buttons; Settings closes with its own button and with Escape, never the program', async () => {
    const core = new FakeCore()
      .on('vault_status', () => vaultStatus({ unlocked: true, mode: 'keychain', path: '/tmp/vault.db' }))
      .on('conversation_list', () => [])
      .on('masking_settings_get', () => ({ enabled: true, rules: { kisi: true }, askBeforeSend: true }))
      .on('dictionary_list', () => [])
      .on('vault_prefs_get', () => ({ autoLockMinutes: 0 }));
    const { container } = render(<App invoke={core.invoke} />);
    await screen.findByText('KASA AÇIK');
    const noWindowButtons = () => {
      expect(container.querySelector('.window-buttons')).toBeNull();
      for (const label of ['Pencereyi kapat', 'Simge durumuna küçült', 'Yakınlaştır']) {
        expect(screen.queryByRole('button', { name: label })).toBeNull();
      }
    };
    noWindowButtons();

    for (const close of [
      () => fireEvent.click(screen.getByRole('button', { name: 'Kapat' })),
      () => fireEvent.keyDown(window, { key: 'Escape' }),
    ]) {
      fireEvent.click(screen.getByRole('button', { name: 'Ayarlar' }));
      const panel = screen.getByRole('dialog', { name: 'Ayarlar' });
      noWindowButtons();
      expect(panel.querySelector('.card-titlebar .card-titlebar__close')).not.toBeNull();
      close();
      await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Ayarlar' })).toBeNull());
      expect(screen.getByText('KASA AÇIK')).toBeTruthy();
    }
    expect(core.calls.some((c) => c.command.startsWith('window:'))).toBe(false);
  });

  it('in the desktop window the header bar carries the badge and the menu opens Ayarlar; the page draws no strip', async () => {
    const core = lockableWorkspaceCore()
      .on('updater:check', () => null)
      .on('window:vault_badge', () => null);
    setTransport({ kind: 'window', call: (command, args) => core.call(command, args) });
    try {
      const { container } = render(<App invoke={core.invoke} />);
      await waitFor(() => expect(core.calls.find((c) => c.command === 'window:vault_badge')?.args).toEqual({ open: true }));
      expect(container.querySelector('.workspace-titlebar')).toBeNull();
      expect(screen.queryByText('KASA AÇIK')).toBeNull();
      window.__orvaneEvent?.('menu:settings', {});
      await screen.findByRole('dialog', { name: 'Ayarlar' });
      fireEvent.keyDown(window, { key: 'Escape' });
      fireEvent.click(screen.getByRole('button', { name: 'Hesap menüsü' }));
      fireEvent.click(screen.getByRole('menuitem', { name: 'Kasayı kilitle' }));
      await screen.findByText('Kasanızı açın');
      expect(core.calls.filter((c) => c.command === 'window:vault_badge').at(-1)?.args).toEqual({ open: false });
    } finally {
      setTransport(null);
    }
  });
});
