#include "masking/dictionary.h"

#include <algorithm>
#include <array>
#include <span>
#include <unordered_map>

#include "masking/turkish.h"

namespace orvane {

// An Aho–Corasick automaton over the bytes of the distinct folded keys.

struct DictionaryMatcher::Automaton {
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  struct Node {
    std::uint32_t first_edge = 0;  // into `edges`, sorted by byte
    std::uint32_t edge_count = 0;
    std::uint32_t fail = 0;
    std::uint32_t key = kNone;     // the key ending here
    std::uint32_t output = kNone;  // nearest node on the fail chain (self excluded) with a key
    std::uint32_t row = kNone;     // its row of complete transitions, for shallow nodes
  };
  struct Edge {
    unsigned char byte;
    std::uint32_t target;
  };

  std::vector<Node> nodes;
  std::vector<Edge> edges;
  std::array<std::uint32_t, 256> root_next{};  // dense transitions of the root
  std::vector<std::string> keys;               // distinct folded keys
  // Per key, what a hit needs, kept together and small (a large dictionary's keys
  // themselves are far apart in memory): its length and its first character's, in bytes.
  struct KeySize {
    std::size_t length;
    std::size_t step;
  };
  std::vector<KeySize> key_sizes;
  std::vector<std::pair<std::uint32_t, EntityKind>> entries;  // per entry with a key

  // The shallow nodes, where a scan spends most of its time, get complete transition rows
  // (failures resolved) over byte classes: every byte that occurs in a key has its own
  // class, all other bytes share class 0, which always leads back to the root. Four
  // levels cover the first letters of a large dictionary's names (two are one Turkish
  // letter); the table stays within 4 MB whatever the dictionary's alphabet.
  static constexpr std::size_t kMaxRowDepth = 4;
  static constexpr std::size_t kMaxRows = 16384;
  static constexpr std::size_t kMaxRowCells = std::size_t{1} << 20;
  std::array<std::uint16_t, 256> byte_class{};
  std::size_t class_count = 1;
  std::vector<std::uint32_t> rows;
  // Per node, compactly: its row (`kNoRow` when none), and whether a key ends there or on
  // its fail chain. A scan asks both at every byte; a large dictionary's nodes do not stay
  // in the cache, these do.
  static constexpr std::uint16_t kNoRow = 0xFFFF;  // above every row number: kMaxRows < 0xFFFF
  std::vector<std::uint16_t> row_of;
  std::vector<std::uint64_t> reports;

  // The state after reading `byte` in `state`.
  std::uint32_t step(std::uint32_t state, unsigned char byte) const {
    for (;;) {
      const std::uint16_t row = row_of[state];
      if (row != kNoRow) return rows[row * class_count + byte_class[byte]];
      const std::uint32_t next = child(state, byte);
      if (next != kNone) return next;
      state = nodes[state].fail;
    }
  }

  bool reports_at(std::uint32_t state) const { return (reports[state / 64] >> (state % 64)) & 1U; }

  std::uint32_t child(std::uint32_t node, unsigned char byte) const {
    if (node == 0) return root_next[byte];
    const Node& n = nodes[node];
    const Edge* begin = edges.data() + n.first_edge;
    const Edge* end = begin + n.edge_count;
    if (n.edge_count <= 8) {
      for (const Edge* e = begin; e != end; ++e) {
        if (e->byte == byte) return e->target;
      }
      return kNone;
    }
    const Edge* e = std::lower_bound(begin, end, byte,
                                     [](const Edge& edge, unsigned char b) { return edge.byte < b; });
    return (e != end && e->byte == byte) ? e->target : kNone;
  }

  // `Entry` is a DictEntry or a ValueRef: a value and its kind.
  template <class Entry>
  explicit Automaton(std::span<const Entry> dictionary) {
    std::unordered_map<std::string, std::uint32_t> key_ids;
    key_ids.reserve(dictionary.size());
    keys.reserve(dictionary.size());
    key_sizes.reserve(dictionary.size());
    entries.reserve(dictionary.size());
    for (const Entry& entry : dictionary) {
      std::string key = fold_key(entry.value);
      if (key.empty()) continue;
      auto [it, inserted] = key_ids.try_emplace(key, static_cast<std::uint32_t>(keys.size()));
      if (inserted) {
        key_sizes.push_back({key.size(), utf8::decode(key, 0).length});
        keys.push_back(std::move(key));
      }
      entries.emplace_back(it->second, entry.kind);
    }
    build();
  }

  void build() {
    // The trie, built from the keys in byte order: then every node's children are created
    // in increasing byte order, and a counting sort by parent lays the edges out per node.
    std::vector<std::uint32_t> order(keys.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
    struct Link {
      std::uint32_t parent;
      unsigned char byte;
      std::uint32_t child;
    };
    std::size_t total = 0;
    for (const std::string& key : keys) total += key.size();
    std::vector<Link> links;
    links.reserve(total);
    std::vector<std::uint32_t> key_at(1, kNone);
    key_at.reserve(total + 1);
    std::vector<std::uint32_t> depth(1, 0);
    depth.reserve(total + 1);
    std::vector<std::uint32_t> path{0};  // the nodes of the previous key, by depth
    std::string_view previous;
    for (std::uint32_t id : order) {
      const std::string_view key = keys[id];
      std::size_t common = 0;
      while (common < previous.size() && common < key.size() && previous[common] == key[common]) {
        ++common;
      }
      path.resize(common + 1);
      for (std::size_t d = common; d < key.size(); ++d) {
        const auto node = static_cast<std::uint32_t>(key_at.size());
        key_at.push_back(kNone);
        depth.push_back(static_cast<std::uint32_t>(d + 1));
        links.push_back({path[d], static_cast<unsigned char>(key[d]), node});
        path.push_back(node);
      }
      key_at[path[key.size()]] = id;
      previous = key;
    }
    nodes.assign(key_at.size(), Node{});
    for (const Link& link : links) ++nodes[link.parent].edge_count;
    std::uint32_t offset = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      nodes[i].key = key_at[i];
      nodes[i].first_edge = offset;
      offset += nodes[i].edge_count;
    }
    edges.assign(links.size(), Edge{});
    std::vector<std::uint32_t> filled(nodes.size(), 0);
    for (const Link& link : links) {
      edges[nodes[link.parent].first_edge + filled[link.parent]++] = {link.byte, link.child};
    }
    root_next.fill(0);
    const auto children = [&](std::uint32_t node) {
      return std::span<const Edge>(edges.data() + nodes[node].first_edge, nodes[node].edge_count);
    };
    for (const Edge& e : children(0)) root_next[e.byte] = e.target;
    // Fail and output links, breadth first.
    std::vector<std::uint32_t> queue;
    queue.reserve(nodes.size());
    for (const Edge& e : children(0)) queue.push_back(e.target);
    for (std::size_t head = 0; head < queue.size(); ++head) {
      const std::uint32_t node = queue[head];
      for (const Edge& e : children(node)) {
        std::uint32_t f = nodes[node].fail;
        std::uint32_t next = child(f, e.byte);
        while (next == kNone) {
          f = nodes[f].fail;
          next = child(f, e.byte);
        }
        Node& target = nodes[e.target];
        target.fail = next;
        const Node& fail_node = nodes[next];
        target.output = fail_node.key != kNone ? next : fail_node.output;
        queue.push_back(e.target);
      }
    }
    build_rows(queue, depth);
    row_of.assign(nodes.size(), kNoRow);
    reports.assign(nodes.size() / 64 + 1, 0);
    for (std::uint32_t i = 0; i < nodes.size(); ++i) {
      if (nodes[i].row != kNone) row_of[i] = static_cast<std::uint16_t>(nodes[i].row);
      if (nodes[i].key != kNone || nodes[i].output != kNone) reports[i / 64] |= std::uint64_t{1} << (i % 64);
    }
  }

  // Rows for the root and the nodes of depth up to kMaxRowDepth, breadth first (so a
  // node's failure, being shallower, has its row before the node).
  void build_rows(const std::vector<std::uint32_t>& breadth_first, const std::vector<std::uint32_t>& depth) {
    std::array<unsigned char, 256> byte_of_class{};
    byte_class.fill(0);
    class_count = 1;
    for (const Edge& e : edges) {
      if (byte_class[e.byte] == 0) {
        byte_of_class[class_count] = e.byte;
        byte_class[e.byte] = static_cast<std::uint16_t>(class_count++);
      }
    }
    std::vector<std::uint32_t> with_rows{0};
    for (std::uint32_t node : breadth_first) {
      if (depth[node] > kMaxRowDepth || with_rows.size() >= kMaxRows ||
          (with_rows.size() + 1) * class_count > kMaxRowCells) {
        break;
      }
      with_rows.push_back(node);
    }
    rows.assign(with_rows.size() * class_count, 0);
    for (std::size_t r = 0; r < with_rows.size(); ++r) {
      const std::uint32_t node = with_rows[r];
      for (std::size_t c = 1; c < class_count; ++c) {
        const unsigned char byte = byte_of_class[c];
        std::uint32_t next = child(node, byte);
        if (next == kNone) {
          const Node& fail = nodes[nodes[node].fail];
          next = rows[fail.row * class_count + c];
        }
        rows[r * class_count + c] = next;
      }
      nodes[node].row = static_cast<std::uint32_t>(r);
    }
  }

  // Per key, the accepted spans of `text`, as searching that key alone would find them:
  // each search resumes one character after the start of the previous occurrence, and an
  // occurrence counts when it begins at a unit and passes the whole-word test. A key's
  // occurrences end, and so begin, in increasing order, so each is decided as the scan
  // meets it. The units are found during the scan too: the last is the one being read,
  // the first lies at most the key's length in bytes before it.
  // They come in the order the scan meets them, each with its key.
  std::vector<std::pair<std::uint32_t, Span>> accepted_spans(const FoldedText& text) const {
    const std::string& folded = text.folded();
    const auto& map = text.offset_map();
    const std::string_view input = text.input();
    std::vector<std::pair<std::uint32_t, Span>> spans;
    std::vector<std::size_t> resume(keys.size(), 0);
    std::uint32_t state = 0;
    std::size_t unit = 0;
    for (std::size_t i = 0; i < folded.size(); ++i) {
      while (unit + 1 < map.size() && map[unit + 1].folded_start <= i) ++unit;
      state = step(state, static_cast<unsigned char>(folded[i]));
      if (!reports_at(state)) continue;
      std::uint32_t node = nodes[state].key != kNone ? state : nodes[state].output;
      for (; node != kNone; node = nodes[node].output) {
        const std::uint32_t id = nodes[node].key;
        const KeySize size = key_sizes[id];
        const std::size_t m = i + 1 - size.length;
        if (m < resume[id]) continue;
        resume[id] = m + size.step;
        std::size_t first = unit;
        while (first > 0 && map[first].folded_start > m) --first;
        if (map[first].folded_start != m) continue;
        const Span span{map[first].input_start, map[unit].input_end};
        if (FoldedText::is_boundary_at(input, span.start, BoundarySide::Before) &&
            FoldedText::is_boundary_at(input, span.end, BoundarySide::After)) {
          spans.emplace_back(id, span);
        }
      }
    }
    return spans;
  }
};

DictionaryMatcher::DictionaryMatcher(const std::vector<DictEntry>& dictionary)
    : automaton_(std::make_unique<Automaton>(std::span<const DictEntry>(dictionary))) {}
DictionaryMatcher::DictionaryMatcher(std::span<const ValueRef> values)
    : automaton_(std::make_unique<Automaton>(values)) {}
DictionaryMatcher::~DictionaryMatcher() = default;
DictionaryMatcher::DictionaryMatcher(DictionaryMatcher&&) noexcept = default;
DictionaryMatcher& DictionaryMatcher::operator=(DictionaryMatcher&&) noexcept = default;

bool DictionaryMatcher::empty() const { return automaton_->entries.empty(); }

void DictionaryMatcher::find(const FoldedText& text, std::vector<Candidate>& out) const {
  const Automaton& a = *automaton_;
  if (a.entries.empty()) return;
  const auto spans = a.accepted_spans(text);
  if (spans.empty()) return;
  // Grouped by key, each key's in the order found (a counting sort): one list for the
  // whole text rather than one per key, which a dictionary of thousands made costly.
  std::vector<std::uint32_t> first(a.keys.size() + 1, 0);
  for (const auto& [id, span] : spans) ++first[id + 1];
  for (std::size_t id = 0; id < a.keys.size(); ++id) first[id + 1] += first[id];
  std::vector<Span> by_key(spans.size());
  std::vector<std::uint32_t> next(first.begin(), first.end() - 1);
  for (const auto& [id, span] : spans) by_key[next[id]++] = span;
  for (const auto& [id, kind] : a.entries) {
    for (std::uint32_t i = first[id]; i < first[id + 1]; ++i) {
      out.push_back({by_key[i].start, by_key[i].end, confidence::kDictionary, kind});
    }
  }
}

}  // namespace orvane
