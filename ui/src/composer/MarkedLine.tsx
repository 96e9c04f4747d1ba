// One line of the composer's marks mirror. A long draft has hundreds of lines and an update
// of the marks changes a few of them, so a line is drawn again only when its pieces change;
// and each line is a block of its own, so that the browser lays out again only the lines
// that changed instead of the whole draft.
import { Component } from 'preact';
import type { MarkSegment } from './liveMarks';

interface Props {
  segments: MarkSegment[];
}

function samePieces(a: readonly MarkSegment[], b: readonly MarkSegment[]): boolean {
  return a.length === b.length && a.every((s, i) => s.marked === b[i].marked && s.text === b[i].text);
}

export class MarkedLine extends Component<Props> {
  override shouldComponentUpdate(next: Props): boolean {
    return !samePieces(next.segments, this.props.segments);
  }

  override render({ segments }: Props) {
    return (
      <div class="composer__line">
        {/* An empty line keeps its height, as it does in the field. */}
        {segments.length === 0 ? '\u200b' : segments.map((segment, k) => (segment.marked ? <mark key={k}>{segment.text}</mark> : segment.text))}
      </div>
    );
  }
}
