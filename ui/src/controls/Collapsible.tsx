import type { ComponentChildren } from 'preact';
import { useMemo, useState } from 'preact/hooks';

/** A message longer than this many characters or lines starts folded. */
export const LONG_MESSAGE_CHARS = 1500;
export const LONG_MESSAGE_LINES = 20;

function isLong(text: string): boolean {
  if (text.length > LONG_MESSAGE_CHARS) return true;
  let lines = 1;
  for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1)) if (++lines > LONG_MESSAGE_LINES) return true;
  return false;
}

/** A very long text shows its beginning with "Devamını göster"; the whole stays in the page. */
export function Collapsible({ text, children }: { text: string; children: ComponentChildren }) {
  const long = useMemo(() => isLong(text), [text]);
  const [open, setOpen] = useState(false);
  if (!long) return <>{children}</>;
  return (
    <>
      <div class={open ? 'msg__text' : 'msg__text msg__text--folded'}>{children}</div>
      <button type="button" class="msg__more" aria-expanded={open} onClick={() => setOpen(!open)}>
        {open ? 'Daha az göster' : 'Devamını göster'}
      </button>
    </>
  );
}
