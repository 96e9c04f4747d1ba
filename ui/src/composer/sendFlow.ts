// How a message leaves the composer: the send decision, the preview of what would leave the
// device, and the send itself (masked through the core, or stored as written), creating the
// conversation on its first message.
import { errorText, type Invoke } from '../bridge';
import { Store } from '../app/store';
import type { ChatController } from '../chat/controller';
import type { MaskEntry, Message } from '../chat/model';
import type { MaskingSettingsController } from '../settings/maskingSettings';

/** The core's answer to a preview or a commit. */
export interface MaskPreview {
  masked: string;
  replaced: number;
  entries: MaskEntry[];
}

/** A file whose extracted text is being sent (its extraction job in the core). */
export interface DocumentRef {
  jobId: string;
  name: string;
}

/** The open preview dialog: the text as typed and what the core would send. */
export interface Preview {
  plain: string;
  masked: string;
  entries: MaskEntry[];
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

/** Called once a message is stored as sent: its conversation, the text that left, whether it was masked. */
export type AfterSend = (conversationId: string, sent: string, masked: boolean) => Promise<void> | void;

export class SendFlow extends Store<PreviewState> {
  /** Told after a file's text has been stored in a conversation (the documents list). */
  onDocumentSent: ((conversationId: string) => void) | null = null;

  constructor(
    private readonly invoke: Invoke,
    private readonly chat: ChatController,
    private readonly masking: MaskingSettingsController,
    private readonly afterSend?: AfterSend,
  ) {
    super({ preview: null });
  }

  /**
   * The composer's send action: with masking and ask-before-send on, the preview opens;
   * otherwise the text is sent at once.
   */
  async submit(text: string): Promise<void> {
    const { enabled, askBeforeSend } = this.masking.get().value;
    if (enabled && askBeforeSend) await this.requestPreview(text);
    else await this.send(text, enabled);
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

  async requestPreview(text: string, document?: DocumentRef): Promise<void> {
    const result = await this.preview(text);
    if (!result) {
      if (document) void this.invoke('document_discard', { jobId: document.jobId }).catch(() => undefined);
      return;
    }
    const preview: Preview = { plain: text, masked: result.masked, entries: result.entries ?? [] };
    this.patch({ preview: document ? { ...preview, document } : preview });
  }

  /**
   * A file's extracted text: with masking on it always opens the preview (a file's text is
   * not something the user has read yet); with masking off it is sent as it is.
   */
  async submitDocument(text: string, document: DocumentRef): Promise<void> {
    if (this.masking.get().value.enabled) await this.requestPreview(text, document);
    else await this.send(text, false, document);
  }

  /** "Onayla ve gönder": closes the preview and sends its text. */
  async confirm(): Promise<void> {
    const preview = this.get().preview;
    if (!preview) return;
    this.patch({ preview: null });
    await this.send(preview.plain, this.masking.get().value.enabled, preview.document);
  }

  /** "Vazgeç", Escape or the backdrop: nothing is sent (a file's extraction is dropped). */
  cancel(): void {
    const document = this.get().preview?.document;
    this.patch({ preview: null });
    if (document) void this.invoke('document_discard', { jobId: document.jobId }).catch(() => undefined);
  }

  async send(text: string, masked: boolean, document?: DocumentRef): Promise<void> {
    const trimmed = text.trim();
    if (trimmed === '') return;
    this.chat.update({ sending: true, error: null });
    try {
      let conversationId = this.chat.get().activeId;
      const created = conversationId === null;
      if (conversationId === null) {
        conversationId = await this.invoke<string>('conversation_create', {
          title: deriveTitle(document ? document.name : trimmed),
        });
      }
      let entries: MaskEntry[] | null = null;
      let sent = trimmed;
      if (document) {
        // The core stores the file's own text, masked or not, with the file linked.
        const result = await this.invoke<MaskPreview>('document_commit', {
          jobId: document.jobId,
          conversationId,
          masked,
        });
        if (masked) entries = result.entries ?? [];
        else if (created) entries = [];
        sent = result.masked ?? '';
      } else if (masked) {
        const result = await this.invoke<MaskPreview>('masking_commit', { request: { conversationId, text: trimmed } });
        entries = result.entries ?? [];
        sent = result.masked;
      } else {
        await this.invoke('message_append', { conversationId, role: 'user', content: trimmed, sentContent: trimmed });
        if (created) entries = [];
      }
      this.chat.select(conversationId);
      const messages = await this.invoke<Message[]>('message_list', { conversationId });
      // Another conversation may have been opened meanwhile; its messages stay.
      if (this.chat.get().activeId === conversationId) {
        this.chat.update(entries === null ? { messages } : { messages, entries });
      }
      await this.chat.reloadList();
      if (document) this.onDocumentSent?.(conversationId);
      this.chat.update({ sending: false });
      await this.afterSend?.(conversationId, sent, masked);
    } catch (failure) {
      this.chat.update({ error: errorText(failure) });
    } finally {
      this.chat.update({ sending: false });
    }
  }
}
