import type { ComponentChildren } from 'preact';

/** Eyebrow, heading and paragraph at the top of a vault screen. */
export function ScreenIntro({ eyebrow, heading, children }: { eyebrow?: string; heading: string; children: ComponentChildren }) {
  return (
    <div class="screen-intro">
      {eyebrow && <div class="screen-intro__eyebrow mono-label">{eyebrow}</div>}
      <h1 class="screen-intro__heading">{heading}</h1>
      <p class="screen-intro__text">{children}</p>
    </div>
  );
}
