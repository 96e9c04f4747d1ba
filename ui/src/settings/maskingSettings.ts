// The masking settings controller: the masking switch, the rule switches, ask-before-send, the
// dictionary of party names and the values never to mask. Every change is shown at once and
// sent to the core, one at a time and in order. What the page shows is what the core last said
// it holds with the changes not yet answered laid over it, so once the last answer is in, the
// page shows exactly what the vault holds: a failed change drops out (with the core's error
// text) and a later change that succeeded stays, however the answers interleave.
// Created once at the page's root; it talks to the core only while the vault is open.
import { serviceKey, useService } from '../state/services';
import { errorText, type ArgsOf, type Invoke } from '../bridge';
import { Store } from '../state/store';
import { trLower } from '../chat/model';

import type { DictionaryItem, MaskingSettings, RuleId } from '../bridge';
export type { RuleId, MaskingSettings, DictionaryItem };
export type PartyKind = 'kisi' | 'kurum';

export interface MaskingSettingsState {
  value: MaskingSettings;
  dictionary: DictionaryItem[];
  /** Values the core leaves as written wherever they are found, in the whole vault. */
  exceptions: string[];
  error: string | null;
}

/** What the page shows until the vault's settings have been read. */
export const defaultMaskingSettings: MaskingSettings = {
  enabled: true,
  rules: { tckn: true, vkn: true, tel: true, esas: true, kisi: true, kurum: true, adres: true },
  askBeforeSend: true,
};

/** The part of the state the core holds. */
interface Held {
  value: MaskingSettings;
  dictionary: DictionaryItem[];
  exceptions: string[];
}

type Step = (held: Held) => Held;

export class MaskingSettingsController extends Store<MaskingSettingsState> {
  private vaultOpen = false;
  /** What the core answered last. */
  private held: Held = { value: defaultMaskingSettings, dictionary: [], exceptions: [] };
  /** Changes shown but not answered yet, oldest first. */
  private pending: Step[] = [];
  /** The calls to the core, chained so that each starts after the previous one's answer. */
  private queue: Promise<void> = Promise.resolve();
  private waiting = 0;

  constructor(private readonly invoke: Invoke) {
    super({ value: defaultMaskingSettings, dictionary: [], exceptions: [], error: null });
  }

  /** The vault became open: read the settings and the dictionary again. */
  vaultOpened(): Promise<void> {
    this.vaultOpen = true;
    return this.load();
  }

  vaultClosed(): void {
    this.vaultOpen = false;
  }

  load(): Promise<void> {
    return this.enqueue(async () => {
      try {
        await this.reread();
        this.show({ error: null });
      } catch (failure) {
        this.show({ error: errorText(failure) });
      }
    });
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
  addParty(value: string, kind: RuleId): Promise<void> {
    const trimmed = value.trim();
    if (trimmed === '' || this.get().dictionary.some((item) => item.value === trimmed)) return Promise.resolve();
    return this.apply(
      (held) =>
        held.dictionary.some((item) => item.value === trimmed) ? held : { ...held, dictionary: [...held.dictionary, { value: trimmed, kind }] },
      () => this.changeDictionary('dictionary_add', { value: trimmed, kind }),
    );
  }

  /** Adds a checked list in one call to the core (one transaction); names it holds already stay as they are. */
  addParties(items: readonly DictionaryItem[]): Promise<void> {
    if (items.length === 0) return Promise.resolve();
    return this.apply(
      (held) => {
        const there = new Set(held.dictionary.map((item) => item.value));
        return { ...held, dictionary: [...held.dictionary, ...items.filter((item) => !there.has(item.value))] };
      },
      () => this.changeDictionary('dictionary_add_many', { entries: [...items] }),
    );
  }

  /** Changes the kind of a listed name (the core replaces the entry in place). */
  setPartyKind(value: string, kind: PartyKind): Promise<void> {
    return this.apply(
      (held) => ({ ...held, dictionary: held.dictionary.map((item) => (item.value === value ? { ...item, kind } : item)) }),
      () => this.changeDictionary('dictionary_add', { value, kind }),
    );
  }

  /** Removes every item with exactly this value. */
  removeParty(value: string): Promise<void> {
    return this.apply(
      (held) => ({ ...held, dictionary: held.dictionary.filter((item) => item.value !== value) }),
      () => this.changeDictionary('dictionary_remove', { value }),
    );
  }

  /** Never masks this value again, anywhere in the vault (compared as the core folds it). */
  addException(value: string): Promise<void> {
    const trimmed = value.trim();
    if (trimmed === '') return Promise.resolve();
    return this.apply(
      (held) => (held.exceptions.some((v) => sameValue(v, trimmed)) ? held : { ...held, exceptions: [...held.exceptions, trimmed] }),
      () => this.changeExceptions('masking_exceptions_add', trimmed),
    );
  }

  removeException(value: string): Promise<void> {
    return this.apply(
      (held) => ({ ...held, exceptions: held.exceptions.filter((v) => !sameValue(v, value)) }),
      () => this.changeExceptions('masking_exceptions_remove', value),
    );
  }

  /** A settings change, built on the latest value when it is sent; the whole value is stored. */
  private change(build: (value: MaskingSettings) => MaskingSettings): Promise<void> {
    return this.apply(
      (held) => ({ ...held, value: build(held.value) }),
      async (next) => {
        await this.invoke('masking_settings_set', { settings: next.value });
        return next;
      },
    );
  }

  private async changeExceptions(command: 'masking_exceptions_add' | 'masking_exceptions_remove', value: string): Promise<Held> {
    await this.invoke(command, { value });
    return { ...this.held, exceptions: await this.invoke('masking_exceptions_list') };
  }

  private async changeDictionary<C extends 'dictionary_add' | 'dictionary_add_many' | 'dictionary_remove'>(
    command: C,
    args: ArgsOf<C>,
  ): Promise<Held> {
    await this.invoke(command, args);
    return { ...this.held, dictionary: await this.invoke('dictionary_list') };
  }

  /**
   * Shows `step` at once and, in turn, sends it built on what the core holds; `send` answers
   * what the core holds afterwards. After a failure, once nothing else waits, the settings and
   * the dictionary are read again: the failed call may have reached the core all the same.
   */
  private apply(step: Step, send: (next: Held) => Promise<Held>): Promise<void> {
    if (!this.vaultOpen) {
      this.held = step(this.held);
      this.show();
      return Promise.resolve();
    }
    // A new change clears the last one's error; an error then stays until the next change, so
    // that a later success does not hide that an earlier change did not happen.
    this.pending.push(step);
    this.show({ error: null });
    return this.enqueue(async () => {
      let error: string | null = null;
      try {
        this.held = await send(step(this.held));
      } catch (failure) {
        error = errorText(failure);
      }
      this.pending.shift();
      if (error !== null && this.pending.length === 0) {
        try {
          await this.reread();
        } catch {
          // What the core last answered stays shown.
        }
      }
      this.show(error === null ? {} : { error });
    });
  }

  private async reread(): Promise<void> {
    const [value, dictionary, exceptions] = await Promise.all([
      this.invoke('masking_settings_get'),
      this.invoke('dictionary_list'),
      this.readExceptions(),
    ]);
    this.held = { value, dictionary, exceptions };
  }

  /** The list only informs the settings panel (the core applies it): a failed read keeps the last one. */
  private async readExceptions(): Promise<string[]> {
    try {
      return (await this.invoke('masking_exceptions_list')) ?? [];
    } catch {
      return this.held.exceptions;
    }
  }

  /** Runs `task` after every earlier one; at once (in this turn) when none is waiting. */
  private enqueue(task: () => Promise<void>): Promise<void> {
    const run = this.waiting === 0 ? task() : this.queue.then(task);
    this.waiting += 1;
    const done = () => {
      this.waiting -= 1;
    };
    this.queue = run.then(done, done);
    return run;
  }

  /** Shows what the core holds with the unanswered changes laid over it. */
  private show(changes: Partial<MaskingSettingsState> = {}): void {
    const shown = this.pending.reduce((held, step) => step(held), this.held);
    this.patch({ ...shown, ...changes });
  }
}

/** Two values are the same exception when they match ignoring letter case (Turkish) and spacing. */
export function sameValue(a: string, b: string): boolean {
  return foldValue(a) === foldValue(b);
}

export function foldValue(text: string): string {
  return trLower(text).split(/\s+/).filter(Boolean).join(' ');
}

/** Whether a rule's switch shows on: the rule is on (missing counts as off) and masking is on. */
export function ruleShownOn(settings: MaskingSettings, rule: string): boolean {
  return settings.enabled && settings.rules[rule] === true;
}

/** The page's one MaskingSettingsController, as views reach it. */
export const MASKING = serviceKey<MaskingSettingsController>('masking');

export function useMasking(): MaskingSettingsController {
  return useService(MASKING);
}
