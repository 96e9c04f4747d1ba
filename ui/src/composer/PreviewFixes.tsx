// The preview's left column made correctable: select text to mask it from now on, click a
// marked value to never mask it again. A bar under the columns asks for the kind or for the
// confirmation, and the preview is made again once the change is stored.
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useStore } from '../state/store';
import { entriesForMessage, splitSegments, type MaskEntry } from '../chat/model';
import { Button } from '../controls';
import { ruleShownOn, type RuleId } from '../settings/maskingSettings';
import { RULE_ROWS } from '../settings/rules';
import { kindsFor, maskFromNowOn, neverMask, selectedIn } from './previewFixes';
import { useSendFlow } from './sendFlow';
import { useMasking } from '../settings/maskingSettings';

export type Fix = { type: 'mask'; value: string } | { type: 'except'; value: string };

interface PlainProps {
  text: string;
  masked: string;
  entries: readonly MaskEntry[];
  onPick: (fix: Fix) => void;
}

/**
 * The text as written. Only the values that became a token in this text are marked (a value
 * in the conversation's table that is now an exception stays plain), each a button.
 */
export function FixablePlainText({ text, masked, entries, onPick }: PlainProps) {
  const root = useRef<HTMLDivElement>(null);
  const segments = useMemo(() => splitSegments(text, entriesForMessage(masked, entries)), [text, masked, entries]);
  const pickSelection = () => {
    const value = root.current ? selectedIn(root.current) : null;
    if (value !== null) onPick({ type: 'mask', value });
  };
  return (
    <div
      ref={root}
      class="sent-dialog__text sent-dialog__text--plain thin-scroll"
      data-testid="plain-text"
      role="region"
      tabIndex={0}
      aria-label="Sizin gördüğünüz metin"
      onMouseUp={pickSelection}
      onKeyUp={(e) => {
        if (e.shiftKey) pickSelection();
      }}
    >
      {segments.map((segment, i) =>
        segment.type === 'entity' ? (
          <button
            key={i}
            type="button"
            class="sent-dialog__entity sent-dialog__entity--fix"
            title="Bu değeri bir daha maskeleme"
            onClick={() => onPick({ type: 'except', value: segment.value })}
          >
            {segment.value}
          </button>
        ) : (
          segment.value
        ),
      )}
    </div>
  );
}

/** The question for one correction; Escape and Enter here answer the bar, not the dialog. */
export function FixBar({ fix, onDone }: { fix: Fix; onDone: () => void }) {
  const masking = useMasking();
  const sendFlow = useSendFlow();
  const { value: settings } = useStore(masking);
  // The kinds the value can be, the likeliest first; a kind whose rule is off would not be
  // masked even from the dictionary.
  const fitting = fix.type === 'mask' ? kindsFor(fix.value) : [];
  const kinds = fitting
    .map((id) => RULE_ROWS.find((row) => row.id === id))
    .filter((row): row is (typeof RULE_ROWS)[number] => row !== undefined && ruleShownOn(settings, row.id));
  const [kind, setKind] = useState<string>(kinds[0]?.id ?? 'kisi');
  const [busy, setBusy] = useState(false);
  const group = useRef<HTMLDivElement>(null);
  useEffect(() => {
    group.current?.querySelector<HTMLElement>('[data-autofocus]')?.focus();
  }, []);
  const run = async (work: () => Promise<void>) => {
    setBusy(true);
    try {
      await work();
    } finally {
      setBusy(false);
      onDone();
    }
  };
  const apply = () =>
    void run(() => (fix.type === 'mask' ? maskFromNowOn(masking, sendFlow, fix.value, kind as RuleId) : neverMask(masking, sendFlow, fix.value)));
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === 'Escape') {
      e.preventDefault();
      onDone();
    } else if (e.key === 'Enter' && !(e.target instanceof HTMLButtonElement)) {
      e.preventDefault();
      apply();
    }
  };
  return (
    <div ref={group} class="preview-fix" role="group" aria-label="Düzeltme" onKeyDown={onKeyDown}>
      <p class="preview-fix__question">
        {fix.type === 'mask' ? (
          <>
            “<strong>{fix.value}</strong>” maskelensin mi? Sözlüğe eklenir; bundan sonra her metinde maskelenir.
          </>
        ) : (
          <>
            “<strong>{fix.value}</strong>” bir daha maskelenmesin mi? Kasadaki hiçbir metinde maskelenmez; Ayarlar’dan geri alabilirsiniz.
          </>
        )}
      </p>
      <div class="preview-fix__actions">
        {fix.type === 'mask' && (
          <select class="field preview-fix__kind" aria-label="Tür" value={kind} onChange={(e) => setKind(e.currentTarget.value)} data-autofocus>
            {kinds.map((k) => (
              <option key={k.id} value={k.id}>
                {k.label}
              </option>
            ))}
          </select>
        )}
        <Button variant="secondary" disabled={busy} onClick={onDone}>
          Vazgeç
        </Button>
        <Button
          variant="primary"
          disabled={busy || (fix.type === 'mask' && kinds.length === 0)}
          onClick={apply}
          data-autofocus={fix.type === 'except' ? true : undefined}
        >
          {fix.type === 'mask' ? 'Maskele' : 'Bir daha maskeleme'}
        </Button>
      </div>
    </div>
  );
}
