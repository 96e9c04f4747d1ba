// The AI round trip on the page: the opt-in connection, copying what leaves, bringing an
// answer back by hand, and following an answer streamed by the connected service.
import { serviceKey, useService } from '../state/services';
import { errorText, repeatable, type ArgsOf, type ContextPlan, type Invoke } from '../bridge';
import { Store } from '../state/store';
import type { ChatController } from '../chat/controller';
import { writeClipboard } from './clipboard';

// The connection as the core shows it (never the key itself), and a change of it (`apiKey`
// absent keeps the stored key).
import type { ConnectionChange, ConnectionView, StreamState } from '../bridge';
export type { ConnectionView, ConnectionChange };

/** How a request asks: anew for the last question, or to go on with a stopped answer. */
export type SendMode = NonNullable<ArgsOf<'assistant_send'>['mode']>;

/** An answer arriving from the connected service. */
export interface LiveAnswer {
  conversationId: string;
  streamId: string | null;
  destination: string;
  received: string;
  running: boolean;
  stopping: boolean;
}

export interface AssistantState {
  connection: ConnectionView | null;
  connectionError: string | null;
  connectionNotice: string | null;
  /** A short notice near the composer (for example after a copy). */
  notice: string | null;
  live: LiveAnswer | null;
}

export const NOTICE_MASKED_COPIED =
  'Maskeli metin panoya kopyalandı. Yapay zekâ aracınıza yapıştırın; yanıtı “Yapay zekâ yanıtını ekle” ile geri getirin.';
export const NOTICE_COPIED_MASKED = 'Maskeli metin panoya kopyalandı.';
export const NOTICE_MASKED_NOT_COPIED =
  'Mesaj saklandı, ancak maskeli metin panoya kopyalanamadı; mesajın altındaki “Maskeli metni kopyala” ile kopyalayın.';
export const NOTICE_COPIED_REAL = 'Gerçek değerleriyle metin panoya kopyalandı. Bu metni yapay zekâya yapıştırmayın.';
export const NOTICE_COPIED_RESTORED = 'Yanıt, gerçek değerleriyle panoya kopyalandı.';

export class AssistantController extends Store<AssistantState> {
  private vaultOpen = false;

  constructor(
    private readonly invoke: Invoke,
    private readonly chat: ChatController,
  ) {
    super({ connection: null, connectionError: null, connectionNotice: null, notice: null, live: null });
  }

  connected(): boolean {
    return this.get().connection?.enabled === true;
  }

  async vaultOpened(): Promise<void> {
    this.vaultOpen = true;
    try {
      const connection = await this.invoke('assistant_connection_get');
      this.patch({ connection, connectionError: null });
    } catch (failure) {
      this.patch({ connectionError: errorText(failure) });
    }
  }

  vaultClosed(): void {
    this.vaultOpen = false;
    this.patch({ notice: null, connectionNotice: null });
  }

  async saveConnection(change: ConnectionChange): Promise<boolean> {
    this.patch({ connectionError: null, connectionNotice: null });
    try {
      const connection = await this.invoke('assistant_connection_set', { connection: change });
      this.patch({
        connection,
        connectionNotice: connection.enabled ? 'Bağlantı kaydedildi ve açıldı.' : 'Bağlantı kaydedildi; kapalı.',
      });
      return true;
    } catch (failure) {
      this.patch({ connectionError: errorText(failure) });
      return false;
    }
  }

  showNotice(notice: string | null): void {
    this.patch({ notice });
  }

  /** Copies a text and says so; a failure shows in the error strip. */
  async copy(text: string, notice: string): Promise<void> {
    try {
      await writeClipboard(this.invoke, text);
      this.patch({ notice });
    } catch (failure) {
      this.chat.update({ error: errorText(failure) });
    }
  }

  /**
   * After a message was stored: with a connection the conversation goes to the service;
   * without one a masked text is put on the clipboard for the user to carry, and the
   * message records that it was copied.
   */
  async afterSend(conversationId: string, sent: string, masked: boolean, messageId: string | null = null): Promise<void> {
    if (this.connected()) {
      await this.ask(conversationId);
    } else if (masked) {
      // The send itself succeeded: a clipboard the page may not write is a notice, not an error.
      try {
        await writeClipboard(this.invoke, sent);
        this.patch({ notice: NOTICE_MASKED_COPIED });
      } catch {
        this.patch({ notice: NOTICE_MASKED_NOT_COPIED });
        return;
      }
      if (messageId !== null) await this.markCopied(conversationId, messageId);
    }
  }

  /** "Maskeli metni kopyala" under a user message: the masked text, and the message records it was copied. */
  async copyMasked(conversationId: string, messageId: string, masked: string): Promise<void> {
    try {
      await writeClipboard(this.invoke, masked);
      this.patch({ notice: NOTICE_COPIED_MASKED });
    } catch (failure) {
      this.chat.update({ error: errorText(failure) });
      return;
    }
    await this.markCopied(conversationId, messageId);
  }

  private async markCopied(conversationId: string, messageId: string): Promise<void> {
    try {
      await this.invoke('message_mark_copied', { messageId });
    } catch (failure) {
      this.chat.update({ error: errorText(failure) });
      return;
    }
    await this.reloadMessages(conversationId);
  }

  /** How the next request would fit the model's context, `pending` counted in; null when it cannot be told. */
  async contextPlan(conversationId: string, pending?: string): Promise<ContextPlan | null> {
    try {
      return await this.invoke('assistant_context', pending === undefined ? { conversationId } : { conversationId, pending });
    } catch {
      return null;
    }
  }

  /** "Yapay zekâ yanıtını ekle": stores a pasted answer with the conversation's tokens restored. */
  async addReply(conversationId: string, reply: string): Promise<boolean> {
    if (reply.trim() === '') return false;
    try {
      const content = await this.invoke('masking_unmask', { conversationId, text: reply });
      await repeatable(this.invoke, 'message_append', { conversationId, role: 'assistant', content, sentContent: reply });
      await this.reloadMessages(conversationId);
      return true;
    } catch (failure) {
      this.chat.update({ error: errorText(failure) });
      return false;
    }
  }

  /**
   * Sends the conversation to the connected service and follows the answer. `again` asks
   * for the answer to the newest user message anew ("Yeniden iste"); `continue` asks the
   * model to go on with a stopped answer ("Devam ettir"). What became of the request is
   * stored on the messages and shown in their footers.
   */
  async ask(conversationId: string, mode?: SendMode): Promise<void> {
    if (this.get().live?.running) return;
    const live: LiveAnswer = {
      conversationId,
      streamId: null,
      destination: this.get().connection?.destination ?? '',
      received: '',
      running: true,
      stopping: false,
    };
    this.patch({ live, notice: null });
    let streamId: string;
    try {
      const started = await repeatable(this.invoke, 'assistant_send', mode ? { conversationId, mode } : { conversationId });
      streamId = started.streamId;
      this.patchLive({ streamId, destination: started.destination });
    } catch (failure) {
      this.patch({ live: null });
      this.chat.update({ error: errorText(failure) });
      // The request may have reached the point of recording its failure on the message.
      await this.reloadMessages(conversationId);
      return;
    }
    if (this.get().live?.stopping) void this.invoke('assistant_stream_stop', { streamId }).catch(() => undefined);
    // Each state brings only the text after the bytes the page already has.
    let after = 0;
    let from = 0;
    let received = '';
    let lost: string | null = null;
    for (;;) {
      let state: StreamState;
      try {
        state = await this.invoke('assistant_stream_next', { streamId, after, from });
      } catch (failure) {
        lost = errorText(failure);
        break;
      }
      received += state.received;
      from = state.receivedBytes;
      this.patchLive({ received });
      // How the request ended is stored on its messages; their footers say it.
      if (state.done) break;
      after = state.version;
    }
    await this.reloadMessages(conversationId);
    this.patch({ live: null });
    if (lost) this.chat.update({ error: lost });
  }

  /** The stop button: the service is told to stop; what arrived is kept. */
  async stop(): Promise<void> {
    const live = this.get().live;
    if (!live || !live.running) return;
    this.patchLive({ stopping: true });
    if (live.streamId) {
      try {
        await this.invoke('assistant_stream_stop', { streamId: live.streamId });
      } catch (failure) {
        this.chat.update({ error: errorText(failure) });
      }
    }
  }

  private patchLive(changes: Partial<LiveAnswer>): void {
    const live = this.get().live;
    if (live) this.patch({ live: { ...live, ...changes } });
  }

  private async reloadMessages(conversationId: string): Promise<void> {
    if (!this.vaultOpen) return;
    try {
      await this.chat.reloadNewest(conversationId);
    } catch (failure) {
      this.chat.update({ error: errorText(failure) });
    }
  }
}

/** The page's one AssistantController, as views reach it. */
export const ASSISTANT = serviceKey<AssistantController>('assistant');

export function useAssistant(): AssistantController {
  return useService(ASSISTANT);
}
