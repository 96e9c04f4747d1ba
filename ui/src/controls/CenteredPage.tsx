import type { ComponentChildren } from 'preact';

/** Fills the window and centres its one child both ways; scrolls when the child is larger.
 *  It is the page's main landmark on the screens that show nothing else. */
export function CenteredPage({ children }: { children: ComponentChildren }) {
  return (
    <main class="centered-page thin-scroll">
      <div class="centered-page__inner">{children}</div>
    </main>
  );
}
