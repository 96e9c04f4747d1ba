// An answer shown formatted: its Markdown (headings, emphasis, lists, quotes, code) read by
// mdast-util-from-markdown and drawn as elements, never as HTML. Raw HTML in an answer is
// shown as text; links show their text (the address in the tooltip) and images their
// description, so an answer can neither navigate the window nor load anything.
//
// Tokens are restored before the Markdown is read: each restored or unknown token is held
// by a mark of private-use characters that no Markdown construct reads, then drawn where
// the mark lands, so a token split by Markdown escapes ("\[KİŞİ\_1\]") is found as written
// and a value is never read as Markdown.
import type { ComponentChildren } from 'preact';
import type { Nodes, RootContent } from 'mdast';
import { fromMarkdown } from 'mdast-util-from-markdown';
import type { ReplySegment } from './reply';

const MARK = /\uE000(\d+)\uE001/gu;
const STRAY_MARKS = /[\uE000\uE001]/gu;

/** The answer's text with a mark in place of each token segment. */
export function markedSource(segments: ReplySegment[]): string {
  return segments.map((s, i) => (s.type === 'text' ? s.value.replace(STRAY_MARKS, '') : `\uE000${i}\uE001`)).join('');
}

export function TokenSegment({ segment }: { segment: ReplySegment }) {
  if (segment.type === 'entity') {
    return (
      <span class="entity entity--restored" data-token={segment.token} title={`Yapay zekâdan ${segment.token} olarak geldi`}>
        {segment.value}
      </span>
    );
  }
  if (segment.type === 'unknown') {
    return (
      <span class="token-unknown" title="Bu belirteç sohbetin eşleme tablosunda yok; yazıldığı gibi bırakıldı">
        {segment.token}
      </span>
    );
  }
  return <>{segment.value}</>;
}

function withTokens(text: string, segments: ReplySegment[]): ComponentChildren {
  const out: ComponentChildren[] = [];
  let last = 0;
  for (const match of text.matchAll(MARK)) {
    const at = match.index ?? 0;
    if (at > last) out.push(text.slice(last, at));
    const segment = segments[Number(match[1])];
    if (segment) out.push(<TokenSegment key={at} segment={segment} />);
    last = at + match[0].length;
  }
  if (last < text.length) out.push(text.slice(last));
  return out;
}

/** The text of a node as written, marks restored (a link's address, a code block). */
function plain(text: string, segments: ReplySegment[]): string {
  return text.replace(MARK, (_, i: string) => {
    const s = segments[Number(i)];
    return s === undefined ? '' : s.type === 'entity' ? s.value : s.type === 'unknown' ? s.token : s.value;
  });
}

function children(nodes: RootContent[], segments: ReplySegment[]): ComponentChildren {
  return nodes.map((node, i) => <MdNode key={i} node={node} segments={segments} />);
}

const HEADINGS = ['h3', 'h3', 'h4', 'h5', 'h6', 'h6'] as const;

function MdNode({ node, segments }: { node: Nodes; segments: ReplySegment[] }): ComponentChildren {
  switch (node.type) {
    case 'root':
      return children(node.children, segments);
    case 'paragraph':
      return <p>{children(node.children, segments)}</p>;
    case 'heading': {
      const Tag = HEADINGS[node.depth - 1];
      return <Tag class="reply-md__heading">{children(node.children, segments)}</Tag>;
    }
    case 'text':
      return withTokens(node.value, segments);
    case 'strong':
      return <strong>{children(node.children, segments)}</strong>;
    case 'emphasis':
      return <em>{children(node.children, segments)}</em>;
    case 'delete':
      return <del>{children(node.children, segments)}</del>;
    case 'inlineCode':
      return <code>{withTokens(node.value, segments)}</code>;
    case 'code':
      return (
        <pre class="reply-md__code">
          <code>{withTokens(node.value, segments)}</code>
        </pre>
      );
    case 'list':
      return node.ordered ? (
        <ol start={node.start ?? undefined}>{children(node.children, segments)}</ol>
      ) : (
        <ul>{children(node.children, segments)}</ul>
      );
    case 'listItem':
      return <li>{children(node.children, segments)}</li>;
    case 'blockquote':
      return <blockquote>{children(node.children, segments)}</blockquote>;
    case 'thematicBreak':
      return <hr />;
    case 'break':
      return <br />;
    case 'link':
      return (
        <span class="reply-md__link" title={plain(node.url, segments)}>
          {children(node.children, segments)}
        </span>
      );
    case 'image':
      return withTokens(node.alt ?? '', segments);
    case 'html':
      return withTokens(node.value, segments);
    case 'definition':
      return null;
    default:
      return 'children' in node ? children(node.children as RootContent[], segments) : 'value' in node ? withTokens(String(node.value), segments) : null;
  }
}

/** The answer's segments drawn as formatted text. */
export function ReplyMarkdown({ segments }: { segments: ReplySegment[] }) {
  const tree = fromMarkdown(markedSource(segments));
  return <div class="reply-md">{children(tree.children, segments)}</div>;
}
