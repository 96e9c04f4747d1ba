// A plain copy from the message list: a value marked in a user message is copied as the
// token it left the device as, so the easy road never carries what the user wrote; the
// page then says plainly that tokens were copied. A value restored in an answer is copied
// as the screen shows it, so a copied part of an answer reads as the answer does. Each
// message also has explicit copy actions for the whole text.

/** A value that left as a token; a restored value of an answer is copied as shown. */
const SENT_AS_TOKEN = '[data-token]:not(.entity--restored)';

export const NOTICE_COPIED_TOKENS =
  'Seçim kopyalandı; kişisel veriler gerçek değerleri yerine belirteçleriyle ([KİŞİ_1] gibi) kopyalandı.';

/**
 * The text of the range inside `root`, with each element of a value sent as a token
 * replaced by its token; null when the range holds no such element (the browser's own
 * copy is then left alone).
 */
export function maskedText(root: Element, range: Range): string | null {
  const walker = root.ownerDocument.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  let out = '';
  let masked = false;
  let lastToken: Element | null = null;
  let lastMessage: Element | null = null;
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!range.intersectsNode(node)) continue;
    const parent = node.parentElement;
    const message = parent?.closest('.msg') ?? null;
    if (lastMessage && message && message !== lastMessage) out += '\n\n';
    if (message) lastMessage = message;
    const tokenElement = parent?.closest(SENT_AS_TOKEN) ?? null;
    if (tokenElement) {
      masked = true;
      if (tokenElement !== lastToken) out += tokenElement.getAttribute('data-token') ?? '';
      lastToken = tokenElement;
      continue;
    }
    lastToken = null;
    const text = node.textContent ?? '';
    const start = node === range.startContainer ? range.startOffset : 0;
    const end = node === range.endContainer ? range.endOffset : text.length;
    out += text.slice(start, end);
  }
  return masked ? out : null;
}

/** The copy handler of the message list; true when tokens were copied in place of values. */
export function onMaskedCopy(event: ClipboardEvent): boolean {
  const root = event.currentTarget as Element | null;
  const selection = root?.ownerDocument.getSelection();
  if (!root || !selection || selection.rangeCount === 0 || selection.isCollapsed || !event.clipboardData) return false;
  const text = maskedText(root, selection.getRangeAt(0));
  if (text === null) return false;
  event.clipboardData.setData('text/plain', text);
  event.preventDefault();
  return true;
}
