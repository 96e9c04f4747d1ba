// The chat controller: the conversation list, the open conversation with its messages and
// mapping table, and the changes made to them. Created once at the page's root; it talks to
// the core only while the vault is open, and its state survives a lock.
import { errorText, type Invoke } from '../bridge';
import { Store } from '../app/store';
import type { Conversation, MaskEntry, Message } from './model';

export interface ChatState {
  list: Conversation[];
  activeId: string | null;
  messages: Message[];
  entries: MaskEntry[];
  error: string | null;
  sending: boolean;
}

export const initialChatState: ChatState = {
  list: [],
  activeId: null,
  messages: [],
  entries: [],
  error: null,
  sending: false,
};

export class ChatController extends Store<ChatState> {
  private vaultOpen = false;
  /** Counts changes of the open conversation; loads for an older one are dropped. */
  private selection = 0;

  constructor(readonly invoke: Invoke) {
    super(initialChatState);
  }

  /** The state as views read it: no messages or entries while no conversation is open. */
  override get(): ChatState {
    const state = super.get();
    if (state.activeId === null && (state.messages.length > 0 || state.entries.length > 0)) {
      return { ...state, messages: [], entries: [] };
    }
    return state;
  }

  /** Called when the vault becomes open: reload the list and reopen the open conversation. */
  vaultOpened(): void {
    this.vaultOpen = true;
    const { activeId } = this.get();
    if (activeId !== null) this.load(activeId);
    void this.reloadList();
  }

  /** Called when the vault is no longer open. Pending loads are dropped. */
  vaultClosed(): void {
    this.vaultOpen = false;
    this.selection += 1;
  }

  async reloadList(): Promise<void> {
    try {
      const list = await this.invoke('conversation_list');
      this.patch({ list, error: null });
      if (this.get().activeId === null && list.length > 0) this.select(list[0].id);
    } catch (failure) {
      this.patch({ error: errorText(failure) });
    }
  }

  /** Opens a conversation; its messages and mapping table load together. */
  select(id: string): void {
    if (this.get().activeId === id) return;
    this.selection += 1;
    this.patch({ activeId: id });
    if (this.vaultOpen) this.load(id);
  }

  /** Leaves no conversation open until the first send creates one. */
  startNew(): void {
    this.selection += 1;
    this.patch({ activeId: null, messages: [], entries: [] });
  }

  async rename(id: string, title: string): Promise<void> {
    try {
      await this.invoke('conversation_rename', { conversationId: id, title });
    } catch (failure) {
      this.patch({ error: errorText(failure) });
      return;
    }
    await this.reloadList();
  }

  async remove(id: string): Promise<void> {
    try {
      await this.invoke('conversation_delete', { conversationId: id });
    } catch (failure) {
      this.patch({ error: errorText(failure) });
      return;
    }
    if (this.get().activeId === id) {
      this.selection += 1;
      this.patch({ activeId: null, messages: [], entries: [] });
    }
    try {
      const list = await this.invoke('conversation_list');
      this.patch({ list, error: null });
    } catch (failure) {
      this.patch({ error: errorText(failure) });
    }
  }

  /**
   * Replaces fields for the send flow (`sending`, `error`, `messages`, `entries`), which
   * lives with the composer.
   */
  update(changes: Partial<Omit<ChatState, 'activeId' | 'list'>>): void {
    this.patch(changes);
  }

  /** Loads the messages and the mapping table of `id` and applies both together. */
  private load(id: string): void {
    const ticket = this.selection;
    Promise.all([
      this.invoke('message_list', { conversationId: id }),
      this.invoke('mapping_table', { conversationId: id }),
    ]).then(
      ([messages, entries]) => {
        if (ticket !== this.selection) return;
        this.patch({ messages, entries });
      },
      (failure) => {
        if (ticket !== this.selection) return;
        this.patch({ error: errorText(failure) });
      },
    );
  }
}
