// The documents controller: a file attached to the conversation (by the open panel in the
// window, or as bytes the page sends in chunks, from the file picker or a drop), its
// extraction followed page by page until its text goes to the send flow's preview, and the
// open conversation's stored files with their masked export.
import { serviceKey, useService } from '../state/services';
import { errorText, type ExportFormat, type Invoke, type JobState, type StoredDocument } from '../bridge';
import { Store } from '../state/store';
import type { ChatController } from '../chat/controller';
import type { SendFlow } from '../composer/sendFlow';

export type { ExportFormat, JobState, StoredDocument };

/** The file being read: the core's job and how far it is. */
export interface DocumentJob {
  id: string | null;
  name: string;
  state: JobState;
  pages: number;
  donePages: number;
  /** When the job asks before a long OCR: the scanned pages and the estimated minutes. */
  question?: { pages: number; minutes: number } | null;
}

/** The question a job asks before reading many scanned pages. */
export function ocrQuestionText(question: { pages: number; minutes: number }): string {
  return `Bu dosyanın ${question.pages} sayfası taranmış görüntü; okumak yaklaşık ${question.minutes} dakika sürer.`;
}

export interface DocumentsState {
  job: DocumentJob | null;
  files: StoredDocument[];
  filesOf: string | null;
}

/** Bytes per chunk: 3 MiB, 4 MiB as base64, well under the bridge's body limit. */
export const CHUNK_BYTES = 3 * 1024 * 1024;
export const MAX_FILE_BYTES = 100 * 1024 * 1024;
const POLL_MS = 150;

export type Schedule = (run: () => void, ms: number) => void;

/** The base64 text of a blob's bytes. */
export async function base64Of(blob: Blob): Promise<string> {
  const bytes = new Uint8Array(await blob.arrayBuffer());
  let binary = '';
  for (let at = 0; at < bytes.length; at += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  }
  return btoa(binary);
}

export class DocumentController extends Store<DocumentsState> {
  private ticket = 0;

  constructor(
    private readonly invoke: Invoke,
    private readonly chat: ChatController,
    private readonly sendFlow: SendFlow,
    private readonly schedule: Schedule = (run, ms) => void setTimeout(run, ms),
  ) {
    super({ job: null, files: [], filesOf: null });
    this.sendFlow.onDocumentSent = (conversationId) => void this.loadFiles(conversationId);
  }

  get busy(): boolean {
    return this.get().job !== null;
  }

  /** The window's native open panel; the chosen file is read by the core itself. */
  async attachWithPanel(): Promise<void> {
    if (this.busy) return;
    try {
      const opened = await this.invoke('document_open');
      if (!opened) return;
      await this.follow(opened.jobId, opened.name);
    } catch (failure) {
      this.fail(failure);
    }
  }

  /** A file the page holds (picker or drop): sent to the core in chunks, then read there. */
  async attachFile(file: File): Promise<void> {
    if (this.busy) return;
    if (file.size > MAX_FILE_BYTES) {
      this.chat.update({ error: 'Dosya çok büyük: en fazla 100 MB eklenebilir.' });
      return;
    }
    const ticket = ++this.ticket;
    this.patch({ job: { id: null, name: file.name, state: 'receiving', pages: 0, donePages: 0 } });
    try {
      const jobId = await this.invoke('document_import_begin', { name: file.name, size: file.size });
      this.patchJob(ticket, { id: jobId });
      for (let at = 0; at < file.size; at += CHUNK_BYTES) {
        if (ticket !== this.ticket) {
          await this.invoke('document_discard', { jobId });
          return;
        }
        const data = await base64Of(file.slice(at, at + CHUNK_BYTES));
        await this.invoke('document_import_chunk', { jobId, data });
      }
      await this.invoke('document_import_end', { jobId });
      await this.follow(jobId, file.name, ticket);
    } catch (failure) {
      if (ticket === this.ticket) this.fail(failure);
    }
  }

  /** "İptal": stops the reading; nothing is stored. */
  async cancel(): Promise<void> {
    const job = this.get().job;
    this.ticket += 1;
    this.patch({ job: null });
    if (!job?.id) return;
    try {
      await this.invoke('document_cancel', { jobId: job.id });
      await this.invoke('document_discard', { jobId: job.id });
    } catch {
      // The job is gone already.
    }
  }

  /** "Oku": the user agreed to the long OCR the job asked about; reading goes on. */
  async agreeToOcr(): Promise<void> {
    const job = this.get().job;
    if (!job?.id || job.state !== 'asking') return;
    try {
      await this.invoke('document_agree_ocr', { jobId: job.id });
      await this.follow(job.id, job.name);
    } catch (failure) {
      this.fail(failure);
    }
  }

  /** The stored files of a conversation (none for no conversation). */
  async loadFiles(conversationId: string | null): Promise<void> {
    if (conversationId === null) {
      this.patch({ files: [], filesOf: null });
      return;
    }
    try {
      const files = await this.invoke('document_list', { conversationId });
      if (this.chat.get().activeId === conversationId) this.patch({ files, filesOf: conversationId });
    } catch {
      // The list is secondary: the conversation's own loading reports a locked or failing
      // vault, and this list is read again with the next conversation or file.
      this.patch({ files: [], filesOf: null });
    }
  }

  /** "Maskeli belgeyi kaydet": the native save panel; the saved path, or null. */
  async exportMasked(fileId: string, format: ExportFormat): Promise<string | null> {
    try {
      return await this.invoke('document_export', { fileId, format });
    } catch (failure) {
      this.chat.update({ error: errorText(failure) });
      return null;
    }
  }

  /** Follows a job until it settles; its text then goes to the send flow. */
  private async follow(jobId: string, name: string, ticket = ++this.ticket): Promise<void> {
    this.patch({ job: { id: jobId, name, state: 'running', pages: 0, donePages: 0 } });
    for (;;) {
      const status = await this.invoke('document_status', { jobId });
      if (ticket !== this.ticket) return;
      this.patchJob(ticket, { state: status.state, pages: status.pages, donePages: status.donePages });
      if (status.state === 'running' || status.state === 'receiving') {
        await new Promise<void>((resolve) => this.schedule(resolve, POLL_MS));
        if (ticket !== this.ticket) return;
        continue;
      }
      if (status.state === 'asking') {
        // The job waits for the user: "Oku" goes on (agreeToOcr), "İptal" drops it.
        this.patchJob(ticket, { question: status.question });
        return;
      }
      this.patch({ job: null });
      if (status.state === 'done') {
        const text = status.text ?? '';
        if (text.trim() === '') {
          void this.invoke('document_discard', { jobId }).catch(() => undefined);
          this.chat.update({ error: 'Belgede okunabilir metin bulunamadı.' });
          return;
        }
        await this.sendFlow.submitDocument(text, { jobId, name, readings: status.readings ?? [] });
      } else {
        void this.invoke('document_discard', { jobId }).catch(() => undefined);
        if (status.state === 'failed') this.chat.update({ error: status.error ?? 'Belge okunamadı.' });
      }
      return;
    }
  }

  private patchJob(ticket: number, changes: Partial<DocumentJob>): void {
    const job = this.get().job;
    if (ticket !== this.ticket || !job) return;
    this.patch({ job: { ...job, ...changes } });
  }

  private fail(failure: unknown): void {
    this.patch({ job: null });
    this.chat.update({ error: errorText(failure) });
  }
}

/** The page's one DocumentController, as views reach it. */
export const DOCUMENTS = serviceKey<DocumentController>('documents');

export function useDocuments(): DocumentController {
  return useService(DOCUMENTS);
}
