import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, expect, it } from 'vitest';
import { UpdateBanner } from '../src/updates/UpdateBanner';
import { UpdateController } from '../src/updates/controller';
import { FakeCore } from './fakeBridge';

afterEach(cleanup);

it('shows nothing until an update is found, then offers it; the button is disabled while installing', async () => {
  const core = new FakeCore().on('updater:check', () => ({ version: '1.5.0' })).on('updater:download_and_install', 'defer');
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
