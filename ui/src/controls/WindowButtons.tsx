import { inWindowShell, invoke } from '../bridge';

/**
 * The 49 × 11 px space at the left of every title bar where the window's own buttons sit.
 * In the window the shell's buttons are drawn here by the page; elsewhere a picture of the
 * three circles stands in their place.
 */
export function WindowButtons() {
  if (inWindowShell()) {
    const act = (what: 'close' | 'minimize' | 'zoom') => () => {
      invoke(`window:${what}`).catch(() => undefined);
    };
    return (
      <div class="window-buttons no-drag">
        <button type="button" class="window-buttons__dot window-buttons__dot--close" aria-label="Pencereyi kapat" onClick={act('close')} />
        <button type="button" class="window-buttons__dot window-buttons__dot--minimize" aria-label="Simge durumuna küçült" onClick={act('minimize')} />
        <button type="button" class="window-buttons__dot window-buttons__dot--zoom" aria-label="Yakınlaştır" onClick={act('zoom')} />
      </div>
    );
  }
  return (
    <svg class="window-buttons" width="49" height="11" viewBox="0 0 49 11" aria-hidden="true">
      <circle cx="5.5" cy="5.5" r="5.5" fill="var(--color-window-close)" />
      <circle cx="24.5" cy="5.5" r="5.5" fill="var(--color-window-minimize)" />
      <circle cx="43.5" cy="5.5" r="5.5" fill="var(--color-window-zoom)" />
    </svg>
  );
}
