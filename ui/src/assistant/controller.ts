// The AI round trip on the page: the opt-in connection, copying what leaves, bringing an
// answer back by hand, and following an answer streamed by the connected service.
import { serviceKey, useService } from '../state/services';
import { errorText, type Invoke } from '../bridge';
import { Store } from '../state/store';
import type { ChatController } from '../chat/controller';
import { writeClipboard } from './clipboard';

// The connection as the core shows it (never the key itself), and a change of it (`apiKey`
// absent keeps the stored key).
import type { ConnectionChange, ConnectionView, StreamState } from '../bridge';
export type { ConnectionView, ConnectionChange };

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
   * After a message was stored as sent: with a connection the conversation goes to the
   * service; without one a masked text is put on the clipboard for the user to carry.
   */
  async afterSend(conversationId: string, sent: string, masked: boolean): Promise<void> {
    if (this.connected()) {
      await this.ask(conversationId);
    } else if (masked) {
      // The send itself succeeded: a clipboard the page may not write is a notice, not an error.
      try {
        await writeClipboard(this.invoke, sent);
        this.patch({ notice: NOTICE_MASKED_COPIED });
      } catch {
        this.patch({ notice: NOTICE_MASKED_NOT_COPIED });
      }
    }
  }

  /** "Yapay zekâ yanıtını ekle": stores a pasted answer with the conversation's tokens restored. */
  async addReply(conversationId: string, reply: string): Promise<boolean> {
    if (reply.trim() === '') return false;
    try {
      const content = await this.invoke('masking_unmask', { conversationId, text: reply });
      await this.invoke('message_append', { conversationId, role: 'assistant', content, sentContent: reply });
      await this.reloadMessages(conversationId);
      return true;
    } catch (failure) {
      this.chat.update({ error: errorText(failure) });
      return false;
    }
  }

  /** Sends the conversation to the connected service and follows the answer. */
  async ask(conversationId: string): Promise<void> {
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
      const started = await this.invoke('assistant_send', { conversationId });
      streamId = started.streamId;
      this.patchLive({ streamId, destination: started.destination });
    } catch (failure) {
      this.patch({ live: null });
      this.chat.update({ error: errorText(failure) });
      return;
    }
    if (this.get().live?.stopping) void this.invoke('assistant_stream_stop', { streamId }).catch(() => undefined);
    // Each state brings only the text after the bytes the page already has.
    let after = 0;
    let from = 0;
    let received = '';
    let error: string | null = null;
    for (;;) {
      let state: StreamState;
      try {
        state = await this.invoke('assistant_stream_next', { streamId, after, from });
      } catch (failure) {
        error = errorText(failure);
        break;
      }
      received += state.received;
      from = state.receivedBytes;
      this.patchLive({ received });
      if (state.done) {
        error = state.error;
        break;
      }
      after = state.version;
    }
    await this.reloadMessages(conversationId);
    this.patch({ live: null });
    if (error) this.chat.update({ error });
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
