// How a message leaves the composer: the send decision, the preview of what would leave the
// device, and the send itself (masked through the core, or stored as written), creating the
// conversation on its first message. The draft is emptied only once the text is on its way,
// and put back when the send fails.
import { errorText, type Invoke } from '../bridge';
import { Store } from '../app/store';
import type { ChatController } from '../chat/controller';
import type { MaskEntry, Message } from '../chat/model';
import type { MaskingSettingsController } from '../settings/maskingSettings';
import { draftKey, type Drafts } from './drafts';

/** The core's answer to a preview or a commit. */
export interface MaskPreview {
  masked: string;
  replaced: number;
  entries: MaskEntry[];
}

/** The open preview dialog: the text as typed and what the core would send. */
export interface Preview {
  plain: string;
  masked: string;
  entries: MaskEntry[];
  /** The draft the text came from. */
  draft: string;
  /** The "Bu sohbette bir daha sorma" box; stored for the conversation when the send is confirmed. */
  dontAsk: boolean;
}

export interface PreviewState {
  preview: Preview | null;
}

export const TITLE_LIMIT = 60;

/**
 * The title of a conversation created by its first message: the first line of the trimmed
 * text, trimmed; "Yeni sohbet" when empty; cut to 59 UTF-16 units and "…" when longer than 60.
 */
export function deriveTitle(text: string): string {
  const trimmed = text.trim();
  const cut = trimmed.indexOf('\n');
  const line = (cut < 0 ? trimmed : trimmed.slice(0, cut)).trim();
  if (line === '') return 'Yeni sohbet';
  if (line.length > TITLE_LIMIT) return `${line.slice(0, TITLE_LIMIT - 1)}…`;
  return line;
}

export class SendFlow extends Store<PreviewState> {
  constructor(
    private readonly invoke: Invoke,
    private readonly chat: ChatController,
    private readonly masking: MaskingSettingsController,
    private readonly drafts: Drafts,
  ) {
    super({ preview: null });
  }

  /**
   * The composer's send action on the open conversation's draft: with masking on and both
   * the vault-wide and this conversation's ask-before-send on, the preview opens; otherwise
   * the text is sent at once.
   */
  async submit(): Promise<void> {
    const draft = draftKey(this.chat.get().activeId);
    const text = this.drafts.text(draft);
    if (text.trim() === '') return;
    const { enabled, askBeforeSend } = this.masking.get().value;
    if (enabled && askBeforeSend && (await this.conversationAsks())) await this.requestPreview(text, draft);
    else await this.sendDraft(text, draft, enabled, false);
  }

  /** Whether the open conversation asks before sending; a failed read asks, the safe side. */
  private async conversationAsks(): Promise<boolean> {
    const conversationId = this.chat.get().activeId;
    if (conversationId === null) return true;
    try {
      const prefs = await this.invoke<{ askBeforeSend?: boolean }>('conversation_prefs_get', { conversationId });
      return prefs?.askBeforeSend !== false;
    } catch {
      return true;
    }
  }

  /** Asks the core what the text would become; nothing when empty or on failure. */
  async preview(text: string): Promise<MaskPreview | null> {
    const trimmed = text.trim();
    if (trimmed === '') return null;
    try {
      return await this.invoke<MaskPreview>('masking_preview', {
        request: { conversationId: this.chat.get().activeId, text: trimmed },
      });
    } catch (failure) {
      this.chat.update({ error: errorText(failure) });
      return null;
    }
  }

  async requestPreview(text: string, draft: string): Promise<void> {
    const result = await this.preview(text);
    if (!result) return;
    this.patch({ preview: { plain: text, masked: result.masked, entries: result.entries ?? [], draft, dontAsk: false } });
  }

  /** The preview's "Bu sohbette bir daha sorma" box. */
  setDontAsk(dontAsk: boolean): void {
    const preview = this.get().preview;
    if (preview) this.patch({ preview: { ...preview, dontAsk } });
  }

  /** "Onayla ve gönder": closes the preview and sends its text. */
  async confirm(): Promise<void> {
    const preview = this.get().preview;
    if (!preview) return;
    this.patch({ preview: null });
    await this.sendDraft(preview.plain, preview.draft, this.masking.get().value.enabled, preview.dontAsk);
  }

  /** "Vazgeç", Escape or the backdrop: nothing is sent and the draft stays as it was. */
  cancel(): void {
    this.patch({ preview: null });
  }

  private async sendDraft(text: string, draft: string, masked: boolean, dontAsk: boolean): Promise<void> {
    if (this.drafts.text(draft) === text) this.drafts.set(draft, '');
    const sent = await this.send(text, masked, dontAsk);
    if (!sent) this.drafts.restore(draft, text);
  }

  /**
   * Sends a text, masked through the core or stored as written; answers whether the message
   * was stored. With `dontAsk`, the conversation then sends without a preview.
   */
  async send(text: string, masked: boolean, dontAsk = false): Promise<boolean> {
    const trimmed = text.trim();
    if (trimmed === '') return false;
    this.chat.update({ sending: true, error: null });
    let stored = false;
    try {
      let conversationId = this.chat.get().activeId;
      const created = conversationId === null;
      if (conversationId === null) {
        conversationId = await this.invoke<string>('conversation_create', { title: deriveTitle(trimmed) });
      }
      let entries: MaskEntry[] | null = null;
      if (masked) {
        const result = await this.invoke<MaskPreview>('masking_commit', { request: { conversationId, text: trimmed } });
        entries = result.entries ?? [];
      } else {
        await this.invoke('message_append', { conversationId, role: 'user', content: trimmed, sentContent: trimmed });
        if (created) entries = [];
      }
      stored = true;
      const saved = dontAsk ? this.stopAsking(conversationId) : Promise.resolve(null);
      this.chat.select(conversationId);
      const messages = await this.invoke<Message[]>('message_list', { conversationId });
      // Another conversation may have been opened meanwhile; its messages stay.
      if (this.chat.get().activeId === conversationId) {
        this.chat.update(entries === null ? { messages } : { messages, entries });
      }
      await this.chat.reloadList();
      // Shown last, so that the list reload does not clear it.
      const notSaved = await saved;
      if (notSaved !== null) this.chat.update({ error: notSaved });
    } catch (failure) {
      this.chat.update({ error: errorText(failure) });
    } finally {
      this.chat.update({ sending: false });
    }
    return stored;
  }

  /** Stores that the conversation sends without a preview; answers the error text, if any. */
  private async stopAsking(conversationId: string): Promise<string | null> {
    try {
      await this.invoke('conversation_prefs_set', { conversationId, askBeforeSend: false });
      return null;
    } catch (failure) {
      return errorText(failure);
    }
  }
}
