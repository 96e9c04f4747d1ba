import type { ComponentChildren } from 'preact';

/** Fills the window and centres its one child both ways; scrolls when the child is larger. */
export function CenteredPage({ children }: { children: ComponentChildren }) {
  return (
    <div class="centered-page thin-scroll">
      <div class="centered-page__inner">{children}</div>
    </div>
  );
}
