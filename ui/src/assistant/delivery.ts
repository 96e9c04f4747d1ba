// What each message's footer says happened to it: how a user message was kept (masked,
// nothing to mask, or masking off) and where it went (copied, sent to a service, failed
// with the reason), and how an answer ended (complete, stopped, cut off). Messages stored
// before the vault kept these say only what their texts show.
import { reinflect } from './suffixes';
import type { Message } from '../chat/model';

export type Tone = 'ok' | 'plain' | 'warning' | 'failed';

export interface Line {
  text: string;
  tone: Tone;
}

export interface UserFooter {
  masking: Line | null;
  delivery: Line | null;
  /** "Maskeli metni kopyala": only a text that was masked. */
  canCopyMasked: boolean;
  /** "Yeniden gönder": the send failed. */
  canResend: boolean;
}

/** "<service>'e gönderildi", the suffix spelled for the service's name. */
export function sentTo(service: string): string {
  return service === '' ? 'Gönderildi' : `${service}'${reinflect(service, 'e')} gönderildi`;
}

export function userFooter(message: Message, maskedCount: number): UserFooter {
  const masked = message.masked ?? null;
  let masking: Line | null = null;
  if (masked === false) masking = { text: 'Maskelemeden saklandı', tone: 'warning' };
  else if (maskedCount > 0) masking = { text: `${maskedCount} kişisel veri maskelendi`, tone: 'ok' };
  else if (masked === true) masking = { text: 'Kişisel veri bulunmadı', tone: 'ok' };
  const note = message.deliveryNote ?? '';
  let delivery: Line | null = null;
  switch (message.delivery) {
    case 'stored':
      delivery = { text: 'Cihazda saklandı; gönderilmedi', tone: 'plain' };
      break;
    case 'clipboard':
      delivery = { text: 'Panoya kopyalandı', tone: 'plain' };
      break;
    case 'sent':
      delivery = { text: sentTo(note), tone: 'plain' };
      break;
    case 'failed':
      delivery = { text: note === '' ? 'Gönderilemedi' : `Gönderilemedi: ${note}`, tone: 'failed' };
      break;
    default:
      break;
  }
  return {
    masking,
    delivery,
    canCopyMasked: typeof message.sentContent === 'string' && (masked === true || (masked === null && maskedCount > 0)),
    canResend: message.delivery === 'failed',
  };
}

export interface AnswerFooter {
  state: Line | null;
  /** "Devam ettir" on a stopped answer, "Yeniden iste" on one cut off. */
  action: 'continue' | 'again' | null;
}

export function answerFooter(message: Message): AnswerFooter {
  const note = message.deliveryNote ?? '';
  switch (message.delivery) {
    case 'complete':
      return { state: { text: 'Tamamlandı', tone: 'plain' }, action: null };
    case 'stopped':
      return { state: { text: 'Durduruldu', tone: 'warning' }, action: 'continue' };
    case 'cut':
      return { state: { text: note === '' ? 'Kesildi' : `Kesildi: ${note}`, tone: 'failed' }, action: 'again' };
    case 'pasted':
      return { state: { text: 'Elle eklendi', tone: 'plain' }, action: null };
    default:
      return { state: null, action: null };
  }
}
