import type { ComponentChildren } from 'preact';
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useStore } from '../state/store';
import { Button } from '../controls';
import { draftKey } from './drafts';
import { markLines, markSegments, marksSummary, MEASURE_EDIT, MeasureBudget, useLiveMarks } from './liveMarks';
import { MarkedLine } from './MarkedLine';
import { MaskingOffDialog } from './MaskingOffDialog';
import { StopAnswerButton } from '../assistant/MessageParts';
import './composer.css';
import { useChat } from '../chat/controller';
import { useDrafts } from './drafts';
import { useSendFlow } from './sendFlow';
import { useMasking } from '../settings/maskingSettings';
import { useInvoke } from '../state/services';

const MAX_HEIGHT = 160;
const measures = new MeasureBudget(500);

/**
 * The composer at the foot of the conversation pane. The layout fills its two slots: `tray`
 * above the field (the files being attached) and `attach` among the tools (the button that
 * adds one).
 */
export function Composer({ tray, attach }: { tray?: ComponentChildren; attach?: ComponentChildren }) {
  const chat = useChat();
  const masking = useMasking();
  const sendFlow = useSendFlow();
  const drafts = useDrafts();
  const invoke = useInvoke();
  const { sending, activeId } = useStore(chat);
  const { preview } = useStore(sendFlow);
  const enabled = useStore(masking).value.enabled;
  useStore(drafts);
  const draft = draftKey(activeId);
  const text = drafts.text(draft);
  const [confirmOff, setConfirmOff] = useState(false);
  const area = useRef<HTMLTextAreaElement>(null);
  const mirror = useRef<HTMLDivElement>(null);
  const marked = useLiveMarks(invoke, text, activeId, enabled);
  const segments = useMemo(() => markSegments(text, marked), [text, marked]);
  const lines = useMemo(() => markLines(segments), [segments]);
  const summary = marksSummary(segments);

  // Each update of the marks is measured (the benchmarks read these measures; a bounded
  // number is kept): from the question until the marks are laid out on the page, the
  // page's own share of that from the answer on, and from the question until the next frame
  // begins, which adds the wait for the display's refresh.
  useLayoutEffect(() => {
    if (!marked) return;
    const { askedAt, answeredAt, measure = MEASURE_EDIT } = marked;
    // Laid out now rather than at the next frame, which then has no layout left to do.
    void mirror.current?.offsetHeight;
    measures.countUpdate();
    performance.measure(measure, { start: askedAt });
    performance.measure(`${measure}:page`, { start: answeredAt });
    requestAnimationFrame(() => performance.measure(`${measure}:frame`, { start: askedAt }));
  }, [marked]);

  // One row at first; the field grows with its text up to 160 px and then scrolls.
  useLayoutEffect(() => {
    const el = area.current;
    if (!el) return;
    el.style.height = 'auto';
    el.style.height = `${Math.min(el.scrollHeight, MAX_HEIGHT)}px`;
    if (mirror.current) mirror.current.scrollTop = el.scrollTop;
  }, [text]);

  // The field takes the focus back once a send or the preview is over, and on a switch of
  // conversation, so that typing goes on without reaching for the mouse.
  const busy = sending || preview !== null || confirmOff;
  useEffect(() => {
    if (!busy) area.current?.focus();
  }, [busy, draft]);

  const canSend = text.trim() !== '' && !sending;
  const sendNow = () => {
    if (canSend) void sendFlow.submit();
  };
  const setEnabled = (on: boolean) => {
    setConfirmOff(false);
    void masking.setEnabled(on);
  };

  return (
    <div class="composer">
      {tray}
      {!enabled && (
        <div class="composer__warning" role="status">
          <span class="composer__warning-text">
            Maskeleme kapalı — gerçek adlar ve kimlik bilgileri sunucuya olduğu gibi gider.
          </span>
          <Button variant="outline" onClick={() => setEnabled(true)}>
            Maskelemeyi aç
          </Button>
        </div>
      )}
      <div class="composer__box">
        <div class="composer__field">
          {/* The marks sit behind the transparent field, on the same lines as its text. A
              screen reader skips them and hears their count as the field's description. */}
          <div ref={mirror} class="composer__marks thin-scroll" aria-hidden="true">
            {/* Line by line, so that an update redraws only the lines whose marks or text changed. */}
            {lines.map((line, k) => (
              <MarkedLine key={k} segments={line} />
            ))}
          </div>
          <span id="composer-marks-summary" class="visually-hidden">
            {summary}
          </span>
          <textarea
            ref={area}
            class="composer__input thin-scroll"
            rows={1}
            placeholder="Dilekçeye ek olarak bilirkişi raporuna atıf ekle…"
            aria-label="Mesaj"
            aria-describedby={summary === '' ? undefined : 'composer-marks-summary'}
            value={text}
            onScroll={(e) => {
              if (mirror.current) mirror.current.scrollTop = e.currentTarget.scrollTop;
            }}
            onInput={(e) => drafts.set(draft, e.currentTarget.value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter' && !e.shiftKey && !e.isComposing) {
                e.preventDefault();
                sendNow();
              }
            }}
          />
        </div>
        <div class="composer__tools">
          <button
            type="button"
            role="switch"
            aria-checked={enabled}
            class={`mask-chip ${enabled ? 'mask-chip--on' : 'mask-chip--off'}`}
            onClick={() => (enabled ? setConfirmOff(true) : setEnabled(true))}
          >
            <span class="mask-chip__track" aria-hidden="true">
              <span class="mask-chip__knob" />
            </span>
            {enabled ? 'Maskeleme açık' : 'Maskeleme kapalı'}
          </button>
          {attach}
          <span class="composer__fill" />
          <StopAnswerButton />
          <Button variant="primary" disabled={!canSend} onClick={sendNow}>
            {sending ? 'Gönderiliyor…' : 'Gönder'}
          </Button>
        </div>
      </div>
      {enabled && (
        <div class="composer__status composer__status--local">
          <span class="composer__dot" aria-hidden="true" />
          Bu sohbet cihazınızda saklanıyor. Yapay zekâya yalnızca maskelenmiş metin gönderilir.
        </div>
      )}
      {confirmOff && <MaskingOffDialog onCancel={() => setConfirmOff(false)} onConfirm={() => setEnabled(false)} />}
    </div>
  );
}
