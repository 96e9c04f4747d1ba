// The parts the preview dialog and the sent-text dialog share: the two columns (the text as
// written, what goes to the server) and the mapping table that stays on the device.
import type { ComponentChildren } from 'preact';
import { useMemo } from 'preact/hooks';
import { IconLock } from '../controls';
import { splitSegments, type MaskEntry } from '../chat/model';

export const PREVIEW_WIDTH = 760;

function ColumnLabel({ tone, children }: { tone: 'local' | 'cloud'; children: string }) {
  return (
    <div class="sent-dialog__label">
      <span class={`sent-dialog__dot sent-dialog__dot--${tone}`} aria-hidden="true" />
      {children}
    </div>
  );
}

/** The text as written, its found values in the cloud colour. */
export function PlainText({ text, entries }: { text: string; entries: readonly MaskEntry[] }) {
  const segments = useMemo(() => splitSegments(text, entries), [text, entries]);
  return (
    <div
      class="sent-dialog__text sent-dialog__text--plain thin-scroll"
      data-testid="plain-text"
      role="region"
      tabIndex={0}
      aria-label="Sizin gördüğünüz metin"
    >
      {segments.map((segment, i) =>
        segment.type === 'entity' ? (
          <span key={i} class="sent-dialog__entity">
            {segment.value}
          </span>
        ) : (
          segment.value
        ),
      )}
    </div>
  );
}

export function MaskedText({ text }: { text: string }) {
  return (
    <div
      class="sent-dialog__text sent-dialog__text--masked thin-scroll"
      data-testid="masked-text"
      role="region"
      tabIndex={0}
      aria-label="Sunucuya giden maskeli metin"
    >
      {text}
    </div>
  );
}

/** Two equal columns between rules: left what the user sees, right what the server gets. */
export function Columns({ left, rightLabel, right }: { left: ComponentChildren; rightLabel: string; right: ComponentChildren }) {
  return (
    <div class="sent-dialog__columns">
      <div class="sent-dialog__column">
        <ColumnLabel tone="local">Sizin gördüğünüz</ColumnLabel>
        {left}
      </div>
      <div class="sent-dialog__column">
        <ColumnLabel tone="cloud">{rightLabel}</ColumnLabel>
        {right}
      </div>
    </div>
  );
}

/** The mapping table: one row per entry in the order given, or the no-value line. */
export function MappingSection({ entries }: { entries: readonly MaskEntry[] }) {
  return (
    <section class="mapping thin-scroll" role="region" tabIndex={0} aria-label="Eşleme tablosu">
      <div class="mapping__header">
        <IconLock aria-hidden="true" />
        <span class="mapping__title">Eşleme tablosu · Cihazda kalır</span>
        <span class="mapping__count">{entries.length} kayıt</span>
      </div>
      {entries.length === 0 ? (
        <p class="mapping__empty">Bu metinde maskelenecek bir değer bulunmadı — sunucuya yazdığınız hâliyle gider.</p>
      ) : (
        <ul class="mapping__rows">
          {entries.map((entry) => (
            <li key={entry.token} class="mapping__row">
              <span class="mapping__token">{entry.token}</span>
              <span class="mapping__arrow" aria-hidden="true">
                ←
              </span>
              <span class="mapping__real">{entry.real}</span>
              <span class="mapping__kind">{entry.kindLabel}</span>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
