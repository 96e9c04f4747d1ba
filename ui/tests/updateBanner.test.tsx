import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, expect, it } from 'vitest';
import { App } from '../src/app/App';
import { setTransport } from '../src/bridge';
import { UpdateBanner } from '../src/updates/UpdateBanner';
import { UpdateController } from '../src/updates/controller';
import { FakeCore, lockableWorkspaceCore } from './fakeBridge';

const found = { version: '1.5.0', currentVersion: '1.4.0', date: null, body: null };

afterEach(cleanup);

it('shows nothing until an update is found, then offers it; the button is disabled while installing', async () => {
  const core = new FakeCore().on('updater:check', () => found).on('updater:download_and_install', 'defer');
  const updates = new UpdateController({ invoke: core.invoke, onEvent: () => () => undefined, available: true });
  const { container } = render(<UpdateBanner updates={updates} />);
  expect(container.textContent).toBe('');
  await updates.check();
  await screen.findByText('Orvane AI Masaüstü 1.5.0 hazır. Kurulunca uygulama yeniden başlar; kasanız ve sohbetleriniz yerinde kalır.');
  fireEvent.click(screen.getByRole('button', { name: 'Güncelle ve yeniden başlat' }));
  await screen.findByText('Orvane AI Masaüstü 1.5.0 indiriliyor…');
  expect((screen.getByRole('button', { name: 'Güncelle ve yeniden başlat' }) as HTMLButtonElement).disabled).toBe(true);
  core.take('updater:download_and_install').reject('bağlantı koptu');
  await screen.findByText('Güncelleme kurulamadı: bağlantı koptu');
  expect((screen.getByRole('button', { name: 'Yeniden dene' }) as HTMLButtonElement).disabled).toBe(false);
});

it('in the window the banner shows in the workspace only, never on the unlock screen', async () => {
  const core = lockableWorkspaceCore().on('updater:check', () => found);
  // The shell's updater exists only inside the window.
  setTransport({ kind: 'window', call: (command, args) => core.call(command, args) });
  try {
    render(<App invoke={core.invoke} />);
    await screen.findByText(/Orvane AI Masaüstü 1\.5\.0 hazır\./);
    fireEvent.click(screen.getByRole('button', { name: 'Hesap menüsü' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Kasayı kilitle' }));
    await screen.findByText('Kasanızı açın');
    expect(screen.queryByText(/1\.5\.0/)).toBeNull();
    expect(core.names().filter((n) => n === 'updater:check')).toHaveLength(1);
  } finally {
    setTransport(null);
  }
});
