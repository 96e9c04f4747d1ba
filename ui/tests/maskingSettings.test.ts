import { describe, expect, it } from 'vitest';
import { MaskingSettingsController, defaultMaskingSettings, ruleShownOn, type MaskingSettings } from '../src/settings/maskingSettings';
import { FakeCore, flush } from './fakeBridge';

const stored: MaskingSettings = {
  enabled: true,
  rules: { tckn: true, vkn: true, tel: false, esas: true, kisi: true, kurum: true, adres: true },
  askBeforeSend: false,
};

async function opened(core: FakeCore): Promise<MaskingSettingsController> {
  core.on('masking_settings_get', () => stored).on('dictionary_list', () => [{ value: 'Ayşe Kaya', kind: 'kisi' }]);
  const masking = new MaskingSettingsController(core.invoke);
  await masking.vaultOpened();
  core.calls.length = 0;
  return masking;
}

describe('loading', () => {
  it('shows the page defaults until the vault answers, then its settings and dictionary', async () => {
    const core = new FakeCore().on('masking_settings_get', 'defer').on('dictionary_list', 'defer');
    const masking = new MaskingSettingsController(core.invoke);
    expect(masking.get().value).toEqual(defaultMaskingSettings);
    // Every rule on, as a vault that never saved its settings has them.
    expect(Object.values(defaultMaskingSettings.rules).every(Boolean)).toBe(true);
    const load = masking.vaultOpened();
    core.take('masking_settings_get').resolve(stored);
    await flush();
    expect(masking.get().value).toEqual(defaultMaskingSettings);
    core.take('dictionary_list').resolve([{ value: 'Ali', kind: 'kisi' }]);
    await load;
    expect(masking.get()).toEqual({ value: stored, dictionary: [{ value: 'Ali', kind: 'kisi' }], exceptions: [], error: null });
  });

  it('a failed load keeps what the page had and sets the error', async () => {
    const core = new FakeCore().on('masking_settings_get', () => stored).fail('dictionary_list', 'Kasa kilitli. Önce kasayı açın.');
    const masking = new MaskingSettingsController(core.invoke);
    await masking.vaultOpened();
    expect(masking.get()).toEqual({ value: defaultMaskingSettings, dictionary: [], exceptions: [], error: 'Kasa kilitli. Önce kasayı açın.' });
  });
});

describe('optimistic settings changes', () => {
  const cases: [string, (m: MaskingSettingsController) => Promise<void>, MaskingSettings][] = [
    ['setEnabled', (m) => m.setEnabled(false), { ...stored, enabled: false }],
    ['setRule', (m) => m.setRule('tel', true), { ...stored, rules: { ...stored.rules, tel: true } }],
    ['setAskBeforeSend', (m) => m.setAskBeforeSend(true), { ...stored, askBeforeSend: true }],
  ];

  it.each(cases)('%s shows the change at once and stores the whole new value', async (_name, act, expected) => {
    const core = new FakeCore().on('masking_settings_set', 'defer');
    const masking = await opened(core);
    const done = act(masking);
    expect(masking.get().value).toEqual(expected);
    expect(core.calls).toEqual([{ command: 'masking_settings_set', args: { settings: expected } }]);
    core.take('masking_settings_set').resolve(null);
    await done;
    expect(masking.get().value).toEqual(expected);
  });

  it.each(cases)('%s is rolled back with the error text when storing fails', async (_name, act) => {
    const core = new FakeCore().fail('masking_settings_set', 'Geçersiz kural kimliği: tel');
    const masking = await opened(core);
    await act(masking);
    expect(masking.get().value).toEqual(stored);
    expect(masking.get().error).toBe('Geçersiz kural kimliği: tel');
  });

  it('a success clears an earlier error', async () => {
    const core = new FakeCore().fail('masking_settings_set', 'Veritabanı hatası: disk dolu');
    const masking = await opened(core);
    await masking.setEnabled(false);
    core.on('masking_settings_set', () => null);
    await masking.setEnabled(false);
    expect(masking.get()).toMatchObject({ value: { enabled: false }, error: null });
  });

  // Two changes in a row, each answered in turn: after the last answer the page shows what
  // the core holds, and the second is built on what the core held when it was sent.
  const kisiOff = { ...stored, rules: { ...stored.rules, kisi: false } };
  it.each([
    ['both stored', true, true, { ...kisiOff, enabled: false }, null],
    // The first change's error stays: the second succeeding does not make the first happen.
    ['the first fails', false, true, { ...stored, enabled: false }, 'Veritabanı hatası: kilitli'],
    ['the second fails', true, false, kisiOff, 'Veritabanı hatası: kilitli'],
    ['both fail', false, false, stored, 'Veritabanı hatası: kilitli'],
  ])('two changes, %s', async (_name, firstOk, secondOk, held, error) => {
    const core = new FakeCore().on('masking_settings_set', 'defer');
    const masking = await opened(core);
    core.on('masking_settings_get', () => held);
    const first = masking.setRule('kisi', false);
    const second = masking.setEnabled(false);
    expect(masking.get().value).toEqual({ ...kisiOff, enabled: false });
    expect(core.names()).toEqual(['masking_settings_set']);
    const answer = (ok: boolean) =>
      ok ? core.take('masking_settings_set').resolve(null) : core.take('masking_settings_set').reject('Veritabanı hatası: kilitli');
    answer(firstOk);
    await first;
    await flush();
    expect(masking.get().value).toEqual(firstOk ? { ...kisiOff, enabled: false } : { ...stored, enabled: false });
    expect(core.calls.at(-1)?.args.settings).toEqual(firstOk ? { ...kisiOff, enabled: false } : { ...stored, enabled: false });
    answer(secondOk);
    await second;
    expect(masking.get()).toMatchObject({ value: held, error });
  });

  it('after a failure the page reads back what the core holds (the call may have reached it)', async () => {
    const core = new FakeCore().fail('masking_settings_set', 'bağlantı koptu');
    const masking = await opened(core);
    core.on('masking_settings_get', () => ({ ...stored, enabled: false }));
    await masking.setEnabled(false);
    expect(masking.get()).toMatchObject({ value: { ...stored, enabled: false }, error: 'bağlantı koptu' });
  });

  it('while the vault is not open only the local value changes', async () => {
    const core = new FakeCore();
    const masking = new MaskingSettingsController(core.invoke);
    await masking.setAskBeforeSend(false);
    expect(masking.get().value.askBeforeSend).toBe(false);
    expect(core.calls).toEqual([]);
  });
});

describe('dictionary changes', () => {
  it('adds the trimmed value at once, then shows the list the core answers', async () => {
    const core = new FakeCore().on('dictionary_add', 'defer');
    const masking = await opened(core);
    core.on('dictionary_list', () => [{ value: 'ACME A.Ş.', kind: 'kurum' }, { value: 'Ayşe Kaya', kind: 'kisi' }]);
    const done = masking.addParty('  ACME A.Ş. ', 'kurum');
    expect(masking.get().dictionary).toEqual([{ value: 'Ayşe Kaya', kind: 'kisi' }, { value: 'ACME A.Ş.', kind: 'kurum' }]);
    core.take('dictionary_add').resolve(null);
    await done;
    expect(core.calls.map((c) => [c.command, c.args])).toEqual([
      ['dictionary_add', { value: 'ACME A.Ş.', kind: 'kurum' }],
      ['dictionary_list', {}],
    ]);
    expect(masking.get().dictionary).toEqual([{ value: 'ACME A.Ş.', kind: 'kurum' }, { value: 'Ayşe Kaya', kind: 'kisi' }]);
  });

  it.each([['Ayşe Kaya'], [' Ayşe Kaya  '], ['   '], ['']])('adding %j does nothing and calls nothing', async (value) => {
    const core = new FakeCore();
    const masking = await opened(core);
    await masking.addParty(value, 'kisi');
    expect(core.calls).toEqual([]);
    expect(masking.get().dictionary).toEqual([{ value: 'Ayşe Kaya', kind: 'kisi' }]);
  });

  it('a failed add is rolled back with the error', async () => {
    const core = new FakeCore().fail('dictionary_add', 'boş ad eklenemez');
    const masking = await opened(core);
    await masking.addParty('Mehmet Öz', 'kisi');
    expect(masking.get()).toMatchObject({ dictionary: [{ value: 'Ayşe Kaya', kind: 'kisi' }], error: 'boş ad eklenemez' });
  });

  it('removing while the core is unreachable shows the name again with the error', async () => {
    const core = new FakeCore().on('dictionary_remove', 'defer');
    const masking = await opened(core);
    const done = masking.removeParty('Ayşe Kaya');
    expect(masking.get().dictionary).toEqual([]);
    core.take('dictionary_remove').reject('Failed to fetch');
    await done;
    expect(masking.get()).toMatchObject({ dictionary: [{ value: 'Ayşe Kaya', kind: 'kisi' }], error: 'Failed to fetch' });
  });

  it('a failed add drops out while a later one that succeeded stays', async () => {
    const core = new FakeCore().on('dictionary_add', 'defer');
    const masking = await opened(core);
    const first = masking.addParty('Bir', 'kisi');
    const second = masking.addParty('İki', 'kurum');
    expect(masking.get().dictionary.map((d) => d.value)).toEqual(['Ayşe Kaya', 'Bir', 'İki']);
    core.take('dictionary_add').reject('Veritabanı hatası: kilitli');
    await first;
    await flush();
    expect(masking.get().dictionary.map((d) => d.value)).toEqual(['Ayşe Kaya', 'İki']);
    core.on('dictionary_list', () => [{ value: 'Ayşe Kaya', kind: 'kisi' }, { value: 'İki', kind: 'kurum' }]);
    core.take('dictionary_add').resolve(null);
    await second;
    expect(masking.get()).toMatchObject({
      dictionary: [{ value: 'Ayşe Kaya', kind: 'kisi' }, { value: 'İki', kind: 'kurum' }],
      error: 'Veritabanı hatası: kilitli',
    });
  });
});

describe('ruleShownOn', () => {
  it.each([
    [{ enabled: true, rules: { kisi: true } }, 'kisi', true],
    [{ enabled: false, rules: { kisi: true } }, 'kisi', false],
    [{ enabled: true, rules: { kisi: false } }, 'kisi', false],
    [{ enabled: true, rules: {} }, 'adres', false],
  ])('%j %s → %s', (settings, rule, on) => {
    expect(ruleShownOn({ askBeforeSend: true, ...settings }, rule)).toBe(on);
  });
});
