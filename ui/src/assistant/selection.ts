// A plain copy from the message list gives what left the device: every marked value in the
// selection is copied as its token, so the easy road never carries the real text. The
// real text has its own explicit action on each message.

/**
 * The text of the range inside `root`, with each element that carries `data-token`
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
    const tokenElement = parent?.closest('[data-token]') ?? null;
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

/** The copy handler of the message list. */
export function onMaskedCopy(event: ClipboardEvent): void {
  const root = event.currentTarget as Element | null;
  const selection = root?.ownerDocument.getSelection();
  if (!root || !selection || selection.rangeCount === 0 || selection.isCollapsed || !event.clipboardData) return;
  const text = maskedText(root, selection.getRangeAt(0));
  if (text === null) return;
  event.clipboardData.setData('text/plain', text);
  event.preventDefault();
}
