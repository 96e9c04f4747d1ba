import { describe, expect, it } from 'vitest';
import { ChatController } from '../src/chat/controller';
import type { MaskEntry } from '../src/chat/model';
import { Drafts } from '../src/composer/drafts';
import { SendFlow } from '../src/composer/sendFlow';
import { base64Of, CHUNK_BYTES, DocumentController, ocrQuestionText } from '../src/documents/controller';
import { MaskingSettingsController } from '../src/settings/maskingSettings';
import type { DocumentJobView } from '../src/bridge';
import { FakeCore, flush } from './fakeBridge';

const ali: MaskEntry = { token: '[KİŞİ_1]', real: 'Ali Veli', kind: 'kisi', kindLabel: 'Kişi' };
const TEXT = 'Davacı Ali Veli\nikinci paragraf';

/** Statuses the core answers one after the other for the job (the last one repeats). */
function statuses(...list: Partial<DocumentJobView>[]) {
  let next = 0;
  return () => {
    const base: DocumentJobView = { state: 'running', name: 'karar.pdf', kind: 'pdf', pages: 3, donePages: 0, ocrPages: 0, text: null, readings: [], error: null, question: null };
    return { ...base, ...list[Math.min(next++, list.length - 1)] };
  };
}

async function setup(enabled = true) {
  const core = new FakeCore()
    .on('masking_settings_get', () => ({ enabled, rules: {}, askBeforeSend: true }))
    .on('dictionary_list', () => [])
    .on('conversation_list', () => [{ id: 'c1', title: 'Dava', locality: 'local', updatedAt: '2026-12-15T10:00:00+00:00' }])
    .on('message_list', () => [])
    .on('mapping_table', () => [])
    .on('document_list', () => [])
    .on('document_discard', () => null)
    .on('document_cancel', () => null);
  const chat = new ChatController(core.invoke);
  const masking = new MaskingSettingsController(core.invoke);
  await masking.vaultOpened();
  chat.vaultOpened();
  await flush();
  const flow = new SendFlow(core.invoke, chat, masking, new Drafts());
  // Polling waits for the next turn of the event loop instead of 150 ms.
  const documents = new DocumentController(core.invoke, chat, flow, (run) => void setTimeout(run, 0));
  core.calls.length = 0;
  return { core, chat, flow, documents };
}

describe('documents', () => {
  it('base64Of encodes the bytes of a blob', async () => {
    expect(await base64Of(new Blob(['Çağ']))).toBe(btoa(String.fromCharCode(...new TextEncoder().encode('Çağ'))));
  });

  it('a picked file is sent in chunks, followed page by page, and its text opens the preview with the file attached', async () => {
    const { core, flow, documents } = await setup();
    const seen: (number | undefined)[] = [];
    documents.subscribe(() => seen.push(documents.get().job?.donePages));
    core
      .on('document_import_begin', () => 'j1')
      .on('document_import_chunk', () => null)
      .on('document_import_end', () => null)
      .on('document_status', statuses({ state: 'running', donePages: 1 }, { state: 'running', donePages: 2 }, { state: 'done', donePages: 3, text: TEXT }))
      .on('masking_preview', () => ({ masked: 'Davacı [KİŞİ_1]\nikinci paragraf', replaced: 1, entries: [ali] }));
    const bytes = new Uint8Array(CHUNK_BYTES + 5).fill(65);
    await documents.attachFile(new File([bytes], 'karar.pdf'));
    expect(core.calls.filter((c) => c.command === 'document_import_chunk')).toHaveLength(2);
    expect(core.calls[0]).toEqual({ command: 'document_import_begin', args: { name: 'karar.pdf', size: CHUNK_BYTES + 5 } });
    expect(seen).toContain(1);
    expect(seen).toContain(2);
    expect(documents.get().job).toBeNull();
    expect(flow.get().preview).toEqual({
      plain: TEXT,
      masked: 'Davacı [KİŞİ_1]\nikinci paragraf',
      entries: [ali],
      draft: null,
      dontAsk: false,
      document: { jobId: 'j1', name: 'karar.pdf', readings: [] },
    });

    // Confirming stores it through the document commit; the file list is read again.
    core.on('document_commit', () => ({ masked: 'Davacı [KİŞİ_1]\nikinci paragraf', replaced: 1, entries: [ali] }));
    await flow.confirm();
    await flush();
    expect(core.calls).toContainEqual({ command: 'document_commit', args: { jobId: 'j1', conversationId: 'c1', masked: true, requestId: expect.any(String) } });
    expect(core.names()).not.toContain('masking_commit');
    expect(core.names().at(-1)).toBe('document_list');
    // Encoding two 3 MiB chunks to base64 under happy-dom takes seconds on a busy machine.
  }, 30_000);

  it('cancelling the preview drops the job; a failed reading shows its reason; "İptal" stops it', async () => {
    const { core, chat, flow, documents } = await setup();
    core
      .on('document_open', () => ({ jobId: 'j2', name: 'karar.pdf' }))
      .on('document_status', statuses({ state: 'done', donePages: 3, text: TEXT }))
      .on('masking_preview', () => ({ masked: TEXT, replaced: 0, entries: [] }));
    await documents.attachWithPanel();
    flow.cancel();
    await flush();
    expect(core.calls).toContainEqual({ command: 'document_discard', args: { jobId: 'j2' } });

    core.on('document_status', statuses({ state: 'failed', error: 'Bu PDF parola ile korunuyor. Parolasız bir kopyasını ekleyin.' }));
    await documents.attachWithPanel();
    expect(chat.get().error).toBe('Bu PDF parola ile korunuyor. Parolasız bir kopyasını ekleyin.');
    expect(flow.get().preview).toBeNull();

    core.on('document_status', statuses({ state: 'running', donePages: 1 }));
    const following = documents.attachWithPanel();
    await flush();
    expect(documents.get().job).toMatchObject({ id: 'j2', state: 'running', pages: 3, donePages: 1 });
    await documents.cancel();
    await following;
    expect(documents.get().job).toBeNull();
    expect(core.calls).toContainEqual({ command: 'document_cancel', args: { jobId: 'j2' } });
    expect(flow.get().preview).toBeNull();
  });

  it('with masking off the text is stored unmasked at once; a file without text is refused', async () => {
    const { core, chat, flow, documents } = await setup(false);
    core
      .on('document_open', () => ({ jobId: 'j3', name: 'not.txt' }))
      .on('document_status', statuses({ state: 'done', text: TEXT }))
      .on('document_commit', () => ({ masked: TEXT, replaced: 0, entries: [] }));
    await documents.attachWithPanel();
    expect(flow.get().preview).toBeNull();
    expect(core.calls).toContainEqual({ command: 'document_commit', args: { jobId: 'j3', conversationId: 'c1', masked: false, requestId: expect.any(String) } });

    core.on('document_status', statuses({ state: 'done', text: '' }));
    await documents.attachWithPanel();
    expect(chat.get().error).toBe('Belgede okunabilir metin bulunamadı.');
  });

  it('a file with many scanned pages asks first; "Oku" reads on, "İptal" drops it', async () => {
    const { core, flow, documents } = await setup();
    const question = { pages: 240, minutes: 8 };
    core
      .on('document_open', () => ({ jobId: 'j4', name: 'tarama.pdf' }))
      .on('document_status', statuses({ state: 'asking', pages: 0, question }))
      .on('document_agree_ocr', () => null)
      .on('masking_preview', () => ({ masked: TEXT, replaced: 0, entries: [] }));
    await documents.attachWithPanel();
    expect(documents.get().job).toMatchObject({ id: 'j4', state: 'asking', question });
    expect(ocrQuestionText(question)).toBe('Bu dosyanın 240 sayfası taranmış görüntü; okumak yaklaşık 8 dakika sürer.');
    expect(core.names()).not.toContain('document_discard');

    core.on('document_status', statuses({ state: 'running', pages: 240, donePages: 1 }, { state: 'done', pages: 240, donePages: 240, text: TEXT }));
    await documents.agreeToOcr();
    expect(core.calls).toContainEqual({ command: 'document_agree_ocr', args: { jobId: 'j4' } });
    expect(flow.get().preview?.plain).toBe(TEXT);

    core.on('document_status', statuses({ state: 'asking', pages: 0, question }));
    await documents.attachWithPanel();
    await documents.cancel();
    expect(documents.get().job).toBeNull();
    expect(core.calls).toContainEqual({ command: 'document_cancel', args: { jobId: 'j4' } });
  });
});
