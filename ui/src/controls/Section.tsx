import type { ComponentChildren } from 'preact';
import { ErrorLine } from './ErrorLine';

export interface SectionHeadingProps {
  title: string;
  description?: ComponentChildren;
  id?: string;
  /** The section's last failure, shown under the heading until it is cleared. */
  error?: string | null;
}

/** A 17 px semibold title with an optional description and the section's error under it. */
export function SectionHeading({ title, description, id, error }: SectionHeadingProps) {
  return (
    <>
      <div class="section-heading">
        <h2 id={id} class="section-heading__title">
          {title}
        </h2>
        {description && <p class="section-heading__desc">{description}</p>}
      </div>
      {error && <ErrorLine text={error} />}
    </>
  );
}

/** A small upper-case monospace label introducing a group. */
export function SectionLabel({ children }: { children: ComponentChildren }) {
  return <div class="section-label">{children}</div>;
}
