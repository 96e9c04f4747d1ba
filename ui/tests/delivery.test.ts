import { describe, expect, it } from 'vitest';
import { answerFooter, sentTo, userFooter } from '../src/assistant/delivery';
import type { Message } from '../src/chat/model';

function message(fields: Partial<Message>): Message {
  return { id: 'm1', role: 'user', content: 'Ali Veli geldi', sentContent: '[KİŞİ_1] geldi', createdAt: '2026-12-18T10:00:00+00:00', ...fields };
}

describe('userFooter', () => {
  it.each<[string, Partial<Message>, number, string | null, string | null, boolean, boolean]>([
    // name, message, masked values, masking line, delivery line, can copy masked, can resend
    ['copied', { masked: true, delivery: 'clipboard' }, 1, '1 kişisel veri maskelendi', 'Panoya kopyalandı', true, false],
    ['sent to a service', { masked: true, delivery: 'sent', deliveryNote: 'api.openai.com' }, 1, '1 kişisel veri maskelendi', "api.openai.com'a gönderildi", true, false],
    ['sent to a port', { masked: true, delivery: 'sent', deliveryNote: '127.0.0.1:8080' }, 1, '1 kişisel veri maskelendi', "127.0.0.1:8080'e gönderildi", true, false],
    ['failed', { masked: true, delivery: 'failed', deliveryNote: 'Sunucu 401 döndürdü.' }, 1, '1 kişisel veri maskelendi', 'Gönderilemedi: Sunucu 401 döndürdü.', true, true],
    ['masked, nothing found', { masked: true, delivery: 'clipboard', sentContent: 'merhaba', content: 'merhaba' }, 0, 'Kişisel veri bulunmadı', 'Panoya kopyalandı', true, false],
    ['masking off', { masked: false, delivery: 'stored', sentContent: 'Ali Veli geldi' }, 0, 'Maskelemeden saklandı', 'Cihazda saklandı; gönderilmedi', false, false],
    ['masking off, then sent', { masked: false, delivery: 'sent', deliveryNote: 'api.openai.com', sentContent: 'Ali Veli geldi' }, 0, 'Maskelemeden saklandı', "api.openai.com'a gönderildi", false, false],
    ['stored before states were kept', {}, 1, '1 kişisel veri maskelendi', null, true, false],
    ['stored before states were kept, nothing masked', { sentContent: 'merhaba', content: 'merhaba' }, 0, null, null, false, false],
  ])('%s', (_name, fields, count, masking, delivery, copy, resend) => {
    const footer = userFooter(message(fields), count);
    expect(footer.masking?.text ?? null).toBe(masking);
    expect(footer.delivery?.text ?? null).toBe(delivery);
    expect(footer.canCopyMasked).toBe(copy);
    expect(footer.canResend).toBe(resend);
  });

  it('warns only for a message stored with masking off', () => {
    expect(userFooter(message({ masked: false }), 0).masking?.tone).toBe('warning');
    expect(userFooter(message({ masked: true, sentContent: 'merhaba' }), 0).masking?.tone).toBe('ok');
  });
});

describe('answerFooter', () => {
  it.each<[Partial<Message>, string | null, string | null]>([
    [{ delivery: 'complete' }, 'Tamamlandı', null],
    [{ delivery: 'stopped' }, 'Durduruldu', 'continue'],
    [{ delivery: 'cut', deliveryNote: 'Yapay zekâ yanıtı yarıda kesildi; gelen kısım saklandı.' }, 'Kesildi: Yapay zekâ yanıtı yarıda kesildi; gelen kısım saklandı.', 'again'],
    [{ delivery: 'pasted' }, 'Elle eklendi', null],
    [{}, null, null],
  ])('%j', (fields, text, action) => {
    const footer = answerFooter(message({ role: 'assistant', ...fields }));
    expect(footer.state?.text ?? null).toBe(text);
    expect(footer.action).toBe(action);
  });

  it('names the service with the suffix its name takes', () => {
    expect(sentTo('localhost')).toBe("localhost'a gönderildi");
    expect(sentTo('api.openai.com')).toBe("api.openai.com'a gönderildi");
    expect(sentTo('')).toBe('Gönderildi');
  });
});
