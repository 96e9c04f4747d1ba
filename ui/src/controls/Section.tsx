import type { ComponentChildren } from 'preact';

/** A 17 px semibold title with an optional description under it. */
export function SectionHeading({ title, description, id }: { title: string; description?: ComponentChildren; id?: string }) {
  return (
    <div class="section-heading">
      <h2 id={id} class="section-heading__title">
        {title}
      </h2>
      {description && <p class="section-heading__desc">{description}</p>}
    </div>
  );
}

/** A small upper-case monospace label introducing a group. */
export function SectionLabel({ children }: { children: ComponentChildren }) {
  return <div class="section-label">{children}</div>;
}
