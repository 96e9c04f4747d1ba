// How a message leaves the composer: the send decision, the preview of what would leave the
// device, and the send itself (masked through the core, or stored as written), creating the
// conversation on its first message. The draft is emptied only once the text is on its way,
// and put back when the send fails.
import { serviceKey, useService } from '../state/services';
import { errorText, repeatable, type Invoke } from '../bridge';
import { Store } from '../state/store';
import type { ChatController } from '../chat/controller';
import type { MaskEntry } from '../chat/model';
import type { MaskingSettingsController } from '../settings/maskingSettings';
import { draftKey, type Drafts } from './drafts';

/** The core's answer to a preview or a commit. */
import type { MaskPreview, PageReading } from '../bridge';
export type { MaskPreview };

/** A file whose extracted text is being sent (its extraction job in the core). */
export interface DocumentRef {
  jobId: string;
  name: string;
  /** How each page was read; none for formats without pages. */
  readings?: PageReading[];
}

/** The open preview dialog: the text as typed and what the core would send. */
export interface Preview {
  plain: string;
  masked: string;
  entries: MaskEntry[];
  /** The draft the text came from; none for a file's text. */
  draft: string | null;
  /** The "Bu sohbette bir daha sorma" box; stored for the conversation when the send is confirmed. */
  dontAsk: boolean;
  /** Set when the text is a file's: the send stores it with the file linked. */
  document?: DocumentRef;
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

/** Called once a message is stored: its conversation, the text that leaves, whether it was masked, its id. */
export type AfterSend = (conversationId: string, sent: string, masked: boolean, messageId: string | null) => Promise<void> | void;

export class SendFlow extends Store<PreviewState> {
  /** Told after a file's text has been stored in a conversation (the documents list). */
  onDocumentSent: ((conversationId: string) => void) | null = null;

  constructor(
    private readonly invoke: Invoke,
    private readonly chat: ChatController,
    private readonly masking: MaskingSettingsController,
    private readonly drafts: Drafts,
    private readonly afterSend?: AfterSend,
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
      const prefs = await this.invoke('conversation_prefs_get', { conversationId });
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
      return await this.invoke('masking_preview', {
        request: { conversationId: this.chat.get().activeId, text: trimmed },
      });
    } catch (failure) {
      this.chat.update({ error: errorText(failure) });
      return null;
    }
  }

  async requestPreview(text: string, draft: string | null, document?: DocumentRef): Promise<void> {
    const result = await this.preview(text);
    if (!result) {
      if (document) this.discard(document);
      return;
    }
    const preview: Preview = { plain: text, masked: result.masked, entries: result.entries ?? [], draft, dontAsk: false };
    this.patch({ preview: document ? { ...preview, document } : preview });
  }

  /**
   * A file's extracted text: with masking on it always opens the preview (a file's text is
   * not something the user has read yet); with masking off it is sent as it is.
   */
  async submitDocument(text: string, document: DocumentRef): Promise<void> {
    if (this.masking.get().value.enabled) await this.requestPreview(text, null, document);
    else await this.send(text, false, false, document);
  }

  private discard(document: DocumentRef): void {
    void this.invoke('document_discard', { jobId: document.jobId }).catch(() => undefined);
  }

  /**
   * Asks the core again what the open preview's text becomes (after the dictionary or the
   * exceptions changed); the box and the draft stay as they were.
   */
  async refreshPreview(): Promise<void> {
    const open = this.get().preview;
    if (!open) return;
    const result = await this.preview(open.plain);
    const now = this.get().preview;
    // Closed, or replaced by another text, while the core was asked.
    if (!result || !now || now.plain !== open.plain) return;
    this.patch({ preview: { ...now, masked: result.masked, entries: result.entries ?? [] } });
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
    const masked = this.masking.get().value.enabled;
    if (preview.draft === null) await this.send(preview.plain, masked, preview.dontAsk, preview.document);
    else await this.sendDraft(preview.plain, preview.draft, masked, preview.dontAsk);
  }

  /**
   * "Vazgeç", Escape or the backdrop: nothing is sent, the draft stays as it was and a file's
   * extraction is dropped.
   */
  cancel(): void {
    const document = this.get().preview?.document;
    this.patch({ preview: null });
    if (document) this.discard(document);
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
  async send(text: string, masked: boolean, dontAsk = false, document?: DocumentRef): Promise<boolean> {
    const trimmed = text.trim();
    if (trimmed === '') return false;
    this.chat.update({ sending: true, error: null });
    let stored = false;
    try {
      let conversationId = this.chat.get().activeId;
      const created = conversationId === null;
      if (conversationId === null) {
        conversationId = await this.invoke('conversation_create', {
          title: deriveTitle(document ? document.name : trimmed),
        });
      }
      let entries: MaskEntry[] | null = null;
      let sent = trimmed;
      let messageId: string | null = null;
      if (document) {
        // The core stores the file's own text, masked or not, with the file linked.
        const result = await repeatable(this.invoke, 'document_commit', {
          jobId: document.jobId,
          conversationId,
          masked,
        });
        if (masked) entries = result.entries ?? [];
        else if (created) entries = [];
        sent = result.masked ?? '';
        messageId = result.messageId ?? null;
      } else if (masked) {
        const result = await repeatable(this.invoke, 'masking_commit', { request: { conversationId, text: trimmed } });
        entries = result.entries ?? [];
        sent = result.masked;
        messageId = result.messageId ?? null;
      } else {
        messageId = await repeatable(this.invoke, 'message_append', {
          conversationId,
          role: 'user',
          content: trimmed,
          sentContent: trimmed,
        });
        if (created) entries = [];
      }
      stored = true;
      const saved = dontAsk ? this.stopAsking(conversationId) : Promise.resolve(null);
      this.chat.select(conversationId);
      // Another conversation may have been opened meanwhile; its messages stay.
      await this.chat.reloadNewest(conversationId, entries === null ? {} : { entries });
      await this.chat.reloadList();
      if (document) this.onDocumentSent?.(conversationId);
      // Shown last, so that the list reload does not clear it.
      const notSaved = await saved;
      if (notSaved !== null) this.chat.update({ error: notSaved });
      this.chat.update({ sending: false });
      await this.afterSend?.(conversationId, sent, masked, messageId);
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

/** The page's one SendFlow, as views reach it. */
export const SEND_FLOW = serviceKey<SendFlow>('sendFlow');

export function useSendFlow(): SendFlow {
  return useService(SEND_FLOW);
}
