// The masking settings controller: the masking switch, the rule switches, ask-before-send and
// the dictionary of party names. Every change is shown at once and sent to the core; a failed
// change puts back what was there before that change and shows the core's error text.
// Created once at the page's root; it talks to the core only while the vault is open.
import { errorText, type Invoke } from '../bridge';
import { Store } from '../app/store';

export type RuleId = 'tckn' | 'vkn' | 'tel' | 'esas' | 'kisi' | 'kurum' | 'adres';
export type PartyKind = 'kisi' | 'kurum';

export interface MaskingSettings {
  enabled: boolean;
  rules: Record<string, boolean>;
  askBeforeSend: boolean;
}

export interface DictionaryItem {
  value: string;
  kind: string;
}

export interface MaskingSettingsState {
  value: MaskingSettings;
  dictionary: DictionaryItem[];
  error: string | null;
}

/** What the page shows until the vault's settings have been read. */
export const defaultMaskingSettings: MaskingSettings = {
  enabled: true,
  rules: { tckn: true, vkn: true, tel: true, esas: true, kisi: true, kurum: true, adres: false },
  askBeforeSend: true,
};

export class MaskingSettingsController extends Store<MaskingSettingsState> {
  private vaultOpen = false;

  constructor(private readonly invoke: Invoke) {
    super({ value: defaultMaskingSettings, dictionary: [], error: null });
  }

  /** The vault became open: read the settings and the dictionary again. */
  vaultOpened(): Promise<void> {
    this.vaultOpen = true;
    return this.load();
  }

  vaultClosed(): void {
    this.vaultOpen = false;
  }

  async load(): Promise<void> {
    try {
      const [value, dictionary] = await Promise.all([
        this.invoke<MaskingSettings>('masking_settings_get'),
        this.invoke<DictionaryItem[]>('dictionary_list'),
      ]);
      this.patch({ value, dictionary, error: null });
    } catch (failure) {
      this.patch({ error: errorText(failure) });
    }
  }

  setEnabled(enabled: boolean): Promise<void> {
    return this.change((value) => ({ ...value, enabled }));
  }

  setRule(rule: string, on: boolean): Promise<void> {
    return this.change((value) => ({ ...value, rules: { ...value.rules, [rule]: on } }));
  }

  setAskBeforeSend(askBeforeSend: boolean): Promise<void> {
    return this.change((value) => ({ ...value, askBeforeSend }));
  }

  /** Adds a name (trimmed) unless it is empty or already listed with exactly that value. */
  async addParty(value: string, kind: string): Promise<void> {
    const trimmed = value.trim();
    const before = this.get().dictionary;
    if (trimmed === '' || before.some((item) => item.value === trimmed)) return;
    this.patch({ dictionary: [...before, { value: trimmed, kind }] });
    await this.changeDictionary(before, 'dictionary_add', { value: trimmed, kind });
  }

  /** Removes every item with exactly this value. */
  async removeParty(value: string): Promise<void> {
    const before = this.get().dictionary;
    this.patch({ dictionary: before.filter((item) => item.value !== value) });
    await this.changeDictionary(before, 'dictionary_remove', { value });
  }

  /**
   * One optimistic settings change: the new value is built from the latest one and shown at
   * once; the whole new value is stored. A failure restores the value from before this
   * change, even when later changes have been applied since.
   */
  private async change(build: (value: MaskingSettings) => MaskingSettings): Promise<void> {
    const before = this.get().value;
    const next = build(before);
    this.patch({ value: next });
    if (!this.vaultOpen) return;
    try {
      await this.invoke('masking_settings_set', { settings: next });
      this.patch({ error: null });
    } catch (failure) {
      this.patch({ value: before, error: errorText(failure) });
    }
  }

  /** Sends a dictionary change, then shows the core's list; a failure restores `before`. */
  private async changeDictionary(before: DictionaryItem[], command: string, args: Record<string, unknown>): Promise<void> {
    if (!this.vaultOpen) return;
    try {
      await this.invoke(command, args);
      const dictionary = await this.invoke<DictionaryItem[]>('dictionary_list');
      this.patch({ dictionary, error: null });
    } catch (failure) {
      this.patch({ dictionary: before, error: errorText(failure) });
    }
  }
}

/** Whether a rule's switch shows on: the rule is on (missing counts as off) and masking is on. */
export function ruleShownOn(settings: MaskingSettings, rule: string): boolean {
  return settings.enabled && settings.rules[rule] === true;
}
