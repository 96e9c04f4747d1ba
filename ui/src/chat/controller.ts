// The chat controller: the conversation list, the open conversation with its messages and
// mapping table, and the changes made to them. Created once at the page's root; it talks to
// the core only while the vault is open, and its state survives a lock. A conversation's
// messages load a page at a time, newest first (messagePages.ts).
import { serviceKey, useService } from '../state/services';
import { errorText, type Invoke } from '../bridge';
import { Store } from '../state/store';
import { asPage, cursorBefore, joinNewest, MESSAGE_PAGE, prependOlder } from './messagePages';
import type { Conversation, MaskEntry, Message } from './model';

export interface ChatState {
  list: Conversation[];
  activeId: string | null;
  /** The loaded messages of the open conversation, oldest first: its newest ones and those scrolled back to. */
  messages: Message[];
  /** Whether the conversation has messages older than the loaded ones. */
  hasOlder: boolean;
  /** How many messages the conversation has in all. */
  total: number;
  /** An older page is being read. */
  loadingOlder: boolean;
  /** The open conversation's first page has arrived (until then it is not shown as empty). */
  loaded: boolean;
  /** A message to bring into view (a search hit), once it is loaded. */
  focusId: string | null;
  entries: MaskEntry[];
  error: string | null;
  sending: boolean;
}

/** What a closed conversation leaves: no messages, nothing to load. */
const NO_MESSAGES: Pick<ChatState, 'messages' | 'hasOlder' | 'total' | 'loadingOlder' | 'loaded' | 'focusId'> = {
  messages: [],
  hasOlder: false,
  total: 0,
  loadingOlder: false,
  loaded: true,
  focusId: null,
};

export const initialChatState: ChatState = {
  list: [],
  activeId: null,
  ...NO_MESSAGES,
  entries: [],
  error: null,
  sending: false,
};

export class ChatController extends Store<ChatState> {
  private vaultOpen = false;
  /** Counts changes of the open conversation; loads for an older one are dropped. */
  private selection = 0;
  /** The older page being read, which a second caller waits for instead of asking again. */
  private older: Promise<void> | null = null;

  constructor(readonly invoke: Invoke) {
    super(initialChatState);
  }

  /** The state as views read it: no messages or entries while no conversation is open. */
  override get(): ChatState {
    const state = super.get();
    if (state.activeId === null && (state.messages.length > 0 || state.entries.length > 0)) {
      return { ...state, ...NO_MESSAGES, entries: [] };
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

  /**
   * Opens a conversation; its newest messages and mapping table load together. With
   * `messageId` (a search hit), older pages load until that message is there, and the list
   * brings it into view.
   */
  select(id: string, messageId: string | null = null): void {
    if (this.get().activeId === id) {
      if (messageId !== null) void this.reveal(messageId);
      return;
    }
    this.selection += 1;
    // What went wrong in another conversation does not follow the user into this one.
    this.patch({ activeId: id, ...NO_MESSAGES, loaded: false, error: null });
    if (this.vaultOpen) void this.load(id, messageId);
  }

  /** Leaves no conversation open until the first send creates one. */
  startNew(): void {
    this.selection += 1;
    this.patch({ activeId: null, ...NO_MESSAGES, entries: [], error: null });
  }

  /** Reads the page before the oldest loaded message; while one is being read, waits for it. */
  loadOlder(): Promise<void> {
    if (this.older === null) {
      this.older = this.readOlder().finally(() => {
        this.older = null;
      });
    }
    return this.older;
  }

  private async readOlder(): Promise<void> {
    const state = this.get();
    const id = state.activeId;
    const before = cursorBefore(state.messages);
    if (id === null || before === null || !state.hasOlder || !this.vaultOpen) return;
    const ticket = this.selection;
    this.patch({ loadingOlder: true });
    try {
      const page = asPage(await this.invoke('message_list', { conversationId: id, page: { limit: MESSAGE_PAGE, before } }));
      if (ticket !== this.selection) return;
      this.patch({
        messages: prependOlder(this.get().messages, page.messages),
        hasOlder: page.hasOlder,
        total: page.total,
        loadingOlder: false,
      });
    } catch (failure) {
      if (ticket !== this.selection) return;
      this.patch({ loadingOlder: false, error: errorText(failure) });
    }
  }

  /**
   * Reads the newest page of `id` again (after a send or an answer) and joins it onto the
   * loaded messages, with `changes` applied in the same step. Nothing changes when another
   * conversation was opened meanwhile.
   */
  async reloadNewest(id: string, changes: Partial<Pick<ChatState, 'entries'>> = {}): Promise<void> {
    const answer = await this.invoke('message_list', { conversationId: id, page: { limit: MESSAGE_PAGE } });
    const state = this.get();
    if (state.activeId !== id) return;
    const page = asPage(answer);
    this.patch({ ...joinNewest(state.messages, state.hasOlder, page), total: page.total, ...changes });
  }

  /** The list has brought the focused message into view. */
  focused(): void {
    if (this.get().focusId !== null) this.patch({ focusId: null });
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
      this.patch({ activeId: null, ...NO_MESSAGES, entries: [] });
    }
    try {
      const list = await this.invoke('conversation_list');
      this.patch({ list, error: null });
    } catch (failure) {
      this.patch({ error: errorText(failure) });
    }
  }

  /**
   * Replaces fields for the send flow (`sending`, `error`, `entries`), which lives with
   * the composer.
   */
  update(changes: Partial<Omit<ChatState, 'activeId' | 'list'>>): void {
    this.patch(changes);
  }

  /**
   * Loads the newest page of `id` and its mapping table and applies both together (the
   * table is needed to show the values in the messages on screen), then older pages up to
   * `messageId` when one is asked for.
   */
  private async load(id: string, messageId: string | null = null): Promise<void> {
    const ticket = this.selection;
    try {
      const [answer, entries] = await Promise.all([
        this.invoke('message_list', { conversationId: id, page: { limit: MESSAGE_PAGE } }),
        this.invoke('mapping_table', { conversationId: id }),
      ]);
      if (ticket !== this.selection) return;
      const page = asPage(answer);
      this.patch({ messages: page.messages, hasOlder: page.hasOlder, total: page.total, loaded: true, entries });
    } catch (failure) {
      if (ticket === this.selection) this.patch({ error: errorText(failure) });
      return;
    }
    if (messageId !== null) await this.reveal(messageId);
  }

  /** Loads older pages until `messageId` is loaded (or there are none), then asks the list to show it. */
  private async reveal(messageId: string): Promise<void> {
    const ticket = this.selection;
    const loaded = () => this.get().messages.some((m) => m.id === messageId);
    while (!loaded() && this.get().hasOlder && ticket === this.selection) {
      const before = this.get().messages.length;
      await this.loadOlder();
      // A failed read (its error is shown) or one that brought nothing ends the search.
      if (this.get().messages.length === before) return;
    }
    if (ticket === this.selection && loaded()) this.patch({ focusId: messageId });
  }
}

/** The page's one ChatController, as views reach it. */
export const CHAT = serviceKey<ChatController>('chat');

export function useChat(): ChatController {
  return useService(CHAT);
}
