/** The product glyph: a shield holding the local dot, on the soft accent square. */
export function AppMark({ size, background = 'soft', radius }: { size: number; background?: 'soft' | 'rail-text'; radius?: number }) {
  const r = radius ?? (size * 9) / 30;
  const glyph = Math.round(size * 0.6);
  return (
    <span
      class={`app-mark app-mark--${background}`}
      style={{ width: `${size}px`, height: `${size}px`, borderRadius: `${r}px` }}
      aria-hidden="true"
    >
      <svg width={glyph} height={glyph} viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round">
        <path d="M12 2.5 4.5 5.5v6c0 4.6 3.1 8.4 7.5 10 4.4-1.6 7.5-5.4 7.5-10v-6z" />
        <circle cx="12" cy="11.5" r="3.2" />
      </svg>
    </span>
  );
}

/** The product word mark, 42 × 11 px. */
export function WordMark() {
  return (
    <svg class="word-mark" width="42" height="11" viewBox="0 0 42 11" role="img" aria-label="Orvane">
      <text x="0" y="9.5" textLength="42" lengthAdjust="spacingAndGlyphs">
        Orvane
      </text>
    </svg>
  );
}
