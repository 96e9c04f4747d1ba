// The composer's unsent text, one draft per conversation (and one for a conversation not yet
// created). Kept at the page's root for the session: switching conversations, a cancelled
// preview or a lock and unlock never lose what was typed. Drafts stay in memory only.
import { serviceKey, useService } from '../state/services';
import { Store } from '../state/store';

/** The draft key of the conversation not yet created. */
export const NEW_CONVERSATION = '';

export function draftKey(conversationId: string | null): string {
  return conversationId ?? NEW_CONVERSATION;
}

export class Drafts extends Store<{ texts: Readonly<Record<string, string>> }> {
  constructor() {
    super({ texts: {} });
  }

  text(key: string): string {
    return this.get().texts[key] ?? '';
  }

  set(key: string, text: string): void {
    if (this.text(key) === text) return;
    const texts = { ...this.get().texts };
    if (text === '') delete texts[key];
    else texts[key] = text;
    this.patch({ texts });
  }

  /** Puts a text back after a failed send, unless something new was typed meanwhile. */
  restore(key: string, text: string): void {
    if (this.text(key).trim() === '') this.set(key, text);
  }
}

/** The page's one Drafts, as views reach it. */
export const DRAFTS = serviceKey<Drafts>('drafts');

export function useDrafts(): Drafts {
  return useService(DRAFTS);
}
