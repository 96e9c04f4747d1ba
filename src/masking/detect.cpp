#include "masking/detect.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <mutex>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include <unicode/uchar.h>

#include "masking/regex.h"
#include "masking/turkish.h"

namespace orvane {

namespace {

// The patterns as written; compiled through `Regex`, which gives \b, \s and $ their
// Unicode meaning.
constexpr std::string_view kTckn = R"(\b[1-9][0-9]{10}\b)";
constexpr std::string_view kIban = R"(\bTR[0-9]{2}(?:[ ]?[0-9A-Z]{4}){5}[ ]?[0-9A-Z]{2}\b)";
constexpr std::string_view kVkn = R"(\b[0-9]{10}\b)";
constexpr std::string_view kEmail = R"([A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,})";
constexpr std::string_view kPhone =
    R"((?:\+90|0)[ \-.]?\(?[0-9]{3}\)?[ \-.]?[0-9]{3}[ \-.]?[0-9]{2}[ \-.]?[0-9]{2}\b)";
constexpr std::string_view kEsas = R"(\b(?:19|20)[0-9]{2}\s*/\s*[0-9]{1,6}\b)";
constexpr std::string_view kYearRange = R"(^(?:19|20)[0-9]{2}\s*/\s*(?:19|20)[0-9]{2}$)";
constexpr std::string_view kKurum =
    R"(\b[A-ZÇĞİÖŞÜ][\p{Ll}\p{Lu}]*(?:\s+[A-ZÇĞİÖŞÜ][\p{Ll}\p{Lu}]*){0,4}\s+(?:A\.\s?Ş\.?|Ltd\.?\s*Şti\.?|Limited\s+Şirketi|Anonim\s+Şirketi))";
constexpr std::string_view kAdres =
    R"(\b\p{L}+\s+(?:Mah\.|Mahallesi|Cad\.|Caddesi|Sok\.|Sokak|Bulvarı|Blv\.)(?:[^\n.]{0,60}?No[:.]?\s*[0-9]+[/\-0-9A-Za-z]*)?)";
constexpr std::string_view kTitledName =
    R"((?:Sayın|Av\.|Avukat|Dr\.|Prof\.|Doç\.)\s+([A-ZÇĞİÖŞÜ][\p{Ll}\p{Lu}]+(?:\s+[A-ZÇĞİÖŞÜ][\p{Ll}\p{Lu}]+){0,2}))";
constexpr std::string_view kCapitalRun =
    R"(\b[A-ZÇĞİÖŞÜ][\p{Ll}\p{Lu}]+(?:\s+[A-ZÇĞİÖŞÜ][\p{Ll}\p{Lu}]+){1,2}\b)";

constexpr std::array<std::string_view, 133> kStopwordStems = {
    "asliye",   "hukuk",     "yargıtay",  "danıştay",  "anayasa",     "adliye",    "müdürlük",
    "savcılık", "cumhuriyet", "başsavcılık", "hakimlik", "noter",     "mahkeme",   "kanun",
    "madde",    "tebligat",  "tensip",    "duruşma",   "celse",       "dosya",     "ilam",
    "tedbir",   "ihtar",     "temyiz",    "istinaf",   "itiraz",      "bölge",     "daire",
    "icra",     "baro",      "davacı",    "davalı",    "vekil",       "müvekkil",  "borçlu",
    "alacaklı", "sanık",     "katılan",   "müşteki",   "bilirkişi",   "tanık",     "taraf",
    "talep",    "istem",     "sonuç",     "açıklama",  "dilekçe",     "sözleşme",  "şartname",
    "teknik",   "rapor",     "evrak",     "yazışma",   "ekler",       "yapım",     "revize",
    "gereğince", "uyarınca", "imzalı",    "tarihli",   "anonim",      "limited",   "şirket",
    "inşaat",   "sanayi",    "ticaret",   "holding",   "banka",       "lojistik",  "otomotiv",
    "tekstil",  "enerji",    "turizm",    "sayın",     "avukat",      "profesör",  "doçent",
    "türkiye",  "ankara",    "istanbul",  "izmir",     "bursa",       "antalya",   "adana",
    "konya",    "gaziantep", "kayseri",   "mersin",    "eskişehir",   "samsun",    "trabzon",
    "diyarbakır", "mahalle", "cadde",     "sokak",     "bulvar",      "apartman",  "esas",
    "karar",    "dava",      "konu",      "ceza",      "gıda",        "grup",      "bank",
    "blok",     "kat",       "no",        "av",        "dr",          "sn",        "ek",
    "il",       "vs",        "ocak",      "şubat",     "mart",        "nisan",     "mayıs",
    "haziran",  "temmuz",    "ağustos",   "eylül",     "ekim",        "kasım",     "aralık",
    "pazartesi", "salı",     "çarşamba",  "perşembe",  "cuma",        "cumartesi", "pazar",
};

static_assert(std::ranges::none_of(kStopwordStems, [](std::string_view s) { return s.empty(); }));

// A stem of at least this many characters also matches every word it begins.
constexpr std::size_t kPrefixStemChars = 5;

std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += utf8::decode(text, pos).length) ++count;
  return count;
}

struct Patterns {
  Regex tckn{kTckn};
  Regex iban{kIban};
  Regex vkn{kVkn};
  // Searched only from the start of the local part before an `@` (see `find_emails`).
  Regex email_anchored{kEmail, /*anchored=*/true};
  Regex phone{kPhone};
  Regex esas{kEsas};
  Regex year_range{kYearRange};
  Regex kurum{kKurum};
  // Searched only from the word before a street keyword (see `find_addresses`).
  Regex adres_anchored{kAdres, /*anchored=*/true};
  Regex titled_name{kTitledName};
  Regex capital_run{kCapitalRun};

  std::unordered_set<std::string> stems;         // every stem, folded
  std::unordered_set<std::string> prefix_stems;  // the stems of five or more characters
  std::size_t longest_prefix_stem = 0;           // in bytes

  Patterns() {
    for (std::string_view stem : kStopwordStems) {
      std::string folded = fold_key(stem);
      if (char_count(folded) >= kPrefixStemChars) {
        longest_prefix_stem = std::max(longest_prefix_stem, folded.size());
        prefix_stems.insert(folded);
      }
      stems.insert(std::move(folded));
    }
  }
};

const Patterns& patterns() {
  static std::once_flag once;
  static const Patterns* instance = nullptr;
  std::call_once(once, [] { instance = new Patterns(); });
  return *instance;
}

bool is_email_local(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '%' || c == '+' || c == '-';
}

// The leftmost non-overlapping e-mail matches. The local part cannot hold `@`, so a match
// that contains a given `@` starts at the first position of the local-part run before it
// (or at the search position), and every later start in that run meets the same `@` and
// the same remainder: one anchored attempt per `@` decides the whole run. This gives the
// matches of the unanchored search in time linear in the text.
template <class Push>
void find_emails(std::string_view text, MatchData& data, Push&& push) {
  const Regex& email = patterns().email_anchored;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t at = text.find('@', from);
    if (at == std::string_view::npos) break;
    std::size_t start = at;
    while (start > from && is_email_local(text[start - 1])) --start;
    if (start < at && email.find(text, start, data)) {
      const std::size_t end = Regex::group_end(data, 0);
      push(start, end);
      from = end;
    } else {
      from = at + 1;
    }
  }
}

bool is_letter(char32_t code) {
  if (code == utf8::kInvalid) return false;
  if (code < 0x80) return (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
  const auto type = u_charType(static_cast<UChar32>(code));
  return type == U_UPPERCASE_LETTER || type == U_LOWERCASE_LETTER || type == U_TITLECASE_LETTER ||
         type == U_MODIFIER_LETTER || type == U_OTHER_LETTER;
}

// The leftmost non-overlapping address matches. A match is a run of letters, a run of
// whitespace and a street keyword, so the keyword fixes where the match must start: at
// the beginning of the letter run before the whitespace run before it. Trying that one
// start per keyword finds exactly the matches of the unanchored search, without entering
// the matcher at every letter of the text.
template <class Push>
void find_addresses(std::string_view text, MatchData& data, Push&& push) {
  const Regex& adres = patterns().adres_anchored;
  std::size_t from = 0;
  std::size_t k = 0;
  while ((k = text.find_first_of("MCSB", k)) != std::string_view::npos) {
    const std::string_view rest = text.substr(k, 3);
    if (rest != "Mah" && rest != "Cad" && rest != "Sok" && rest != "Bul" &&
        rest != "Blv") {
      ++k;
      continue;
    }
    std::size_t space = k;
    while (space > from) {
      const std::size_t p = utf8::previous_start(text, space);
      if (!is_white_space(utf8::decode(text, p).code)) break;
      space = p;
    }
    std::size_t start = space;
    while (start > from) {
      const std::size_t p = utf8::previous_start(text, start);
      if (!is_letter(utf8::decode(text, p).code)) break;
      start = p;
    }
    if (space < k && start < space && adres.find(text, start, data)) {
      const std::size_t end = Regex::group_end(data, 0);
      push(start, end);
      from = end;
      k = end;
    } else {
      ++k;
    }
  }
}

void push_if(std::vector<Candidate>& out, std::size_t start, std::size_t end, std::uint8_t conf,
             EntityKind kind) {
  if (start < end) out.push_back({start, end, conf, kind});
}

// Rule 11: the runs of two or more non-stopword words inside one capitalised run.
void push_name_runs(std::string_view text, std::size_t start, std::size_t end,
                    std::vector<Candidate>& out) {
  std::size_t run_start = 0;
  std::size_t run_end = 0;
  std::size_t run_words = 0;
  const auto close_run = [&] {
    if (run_words >= 2) push_if(out, run_start, run_end, confidence::kCapitalRun, EntityKind::Kisi);
    run_words = 0;
  };
  std::size_t pos = start;
  while (pos < end) {
    utf8::Char c = utf8::decode(text, pos);
    if (is_white_space(c.code)) {
      pos += c.length;
      continue;
    }
    const std::size_t word_start = pos;
    while (pos < end) {
      c = utf8::decode(text, pos);
      if (is_white_space(c.code)) break;
      pos += c.length;
    }
    if (is_stopword(fold_key(text.substr(word_start, pos - word_start)))) {
      close_run();
    } else {
      if (run_words == 0) run_start = word_start;
      run_end = pos;
      ++run_words;
    }
  }
  close_run();
}

}  // namespace

bool is_stopword(std::string_view folded_word) {
  const Patterns& p = patterns();
  const std::string word(folded_word);
  if (p.stems.contains(word)) return true;
  // Every prefix of five or more characters, ending on a character boundary, up to the
  // length of the longest stem.
  std::size_t chars = 0;
  for (std::size_t pos = 0; pos < word.size() && pos < p.longest_prefix_stem;) {
    pos += utf8::decode(word, pos).length;
    ++chars;
    if (chars >= kPrefixStemChars && p.prefix_stems.contains(word.substr(0, pos))) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// Dictionary: an Aho–Corasick automaton over the bytes of the distinct folded keys.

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
  std::vector<std::size_t> key_step;           // byte length of each key's first character
  std::vector<std::pair<std::uint32_t, EntityKind>> entries;  // per entry with a key

  // The shallow nodes, where a scan spends most of its time, get complete transition rows
  // (failures resolved) over byte classes: every byte that occurs in a key has its own
  // class, all other bytes share class 0, which always leads back to the root.
  static constexpr std::size_t kMaxRowDepth = 2;
  static constexpr std::size_t kMaxRows = 4096;
  std::array<std::uint16_t, 256> byte_class{};
  std::size_t class_count = 1;
  std::vector<std::uint32_t> rows;

  // The state after reading `byte` in `state`.
  std::uint32_t step(std::uint32_t state, unsigned char byte) const {
    for (;;) {
      const Node& n = nodes[state];
      if (n.row != kNone) return rows[n.row * class_count + byte_class[byte]];
      const std::uint32_t next = child(state, byte);
      if (next != kNone) return next;
      state = n.fail;
    }
  }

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

  explicit Automaton(const std::vector<DictEntry>& dictionary) {
    std::unordered_map<std::string, std::uint32_t> key_ids;
    key_ids.reserve(dictionary.size());
    keys.reserve(dictionary.size());
    key_step.reserve(dictionary.size());
    entries.reserve(dictionary.size());
    for (const DictEntry& entry : dictionary) {
      std::string key = fold_key(entry.value);
      if (key.empty()) continue;
      auto [it, inserted] = key_ids.try_emplace(key, static_cast<std::uint32_t>(keys.size()));
      if (inserted) {
        key_step.push_back(utf8::decode(key, 0).length);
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
      if (depth[node] > kMaxRowDepth || with_rows.size() >= kMaxRows) break;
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
  std::vector<std::vector<Span>> accepted_spans(const FoldedText& text) const {
    const std::string& folded = text.folded();
    const auto& map = text.offset_map();
    const std::string_view input = text.input();
    std::vector<std::vector<Span>> spans(keys.size());
    std::vector<std::size_t> resume(keys.size(), 0);
    std::uint32_t state = 0;
    std::size_t unit = 0;
    for (std::size_t i = 0; i < folded.size(); ++i) {
      while (unit + 1 < map.size() && map[unit + 1].folded_start <= i) ++unit;
      state = step(state, static_cast<unsigned char>(folded[i]));
      std::uint32_t node = nodes[state].key != kNone ? state : nodes[state].output;
      for (; node != kNone; node = nodes[node].output) {
        const std::uint32_t id = nodes[node].key;
        const std::size_t m = i + 1 - keys[id].size();
        if (m < resume[id]) continue;
        resume[id] = m + key_step[id];
        std::size_t first = unit;
        while (first > 0 && map[first].folded_start > m) --first;
        if (map[first].folded_start != m) continue;
        const Span span{map[first].input_start, map[unit].input_end};
        if (FoldedText::is_boundary_at(input, span.start, BoundarySide::Before) &&
            FoldedText::is_boundary_at(input, span.end, BoundarySide::After)) {
          spans[id].push_back(span);
        }
      }
    }
    return spans;
  }
};

DictionaryMatcher::DictionaryMatcher(const std::vector<DictEntry>& dictionary)
    : automaton_(std::make_unique<Automaton>(dictionary)) {}
DictionaryMatcher::~DictionaryMatcher() = default;
DictionaryMatcher::DictionaryMatcher(DictionaryMatcher&&) noexcept = default;
DictionaryMatcher& DictionaryMatcher::operator=(DictionaryMatcher&&) noexcept = default;

bool DictionaryMatcher::empty() const { return automaton_->entries.empty(); }

void DictionaryMatcher::find(const FoldedText& text, std::vector<Candidate>& out) const {
  const Automaton& a = *automaton_;
  if (a.entries.empty()) return;
  const auto spans = a.accepted_spans(text);
  for (const auto& [id, kind] : a.entries) {
    for (const Span& span : spans[id]) {
      out.push_back({span.start, span.end, confidence::kDictionary, kind});
    }
  }
}

// ---------------------------------------------------------------------------------------

std::vector<Candidate> detect(std::string_view text, const std::vector<DictEntry>& dictionary,
                              const KindSet& enabled) {
  if (dictionary.empty()) return detect(text, DictionaryMatcher({}), enabled);
  return detect(text, DictionaryMatcher(dictionary), enabled);
}

std::vector<Candidate> detect(std::string_view text, const DictionaryMatcher& dictionary,
                              const KindSet& enabled) {
  std::vector<Candidate> out;
  if (text.empty() || enabled.empty()) return out;
  const Patterns& p = patterns();
  MatchData data;
  const auto on = [&](EntityKind kind) { return enabled.contains(kind); };

  // Rule 1: the dictionary. Entries of disabled kinds would be dropped anyway.
  if (!dictionary.empty()) {
    const FoldedText folded(text);
    dictionary.find(folded, out);
    std::erase_if(out, [&](const Candidate& c) { return !on(c.kind); });
  }

  // Rules 2 to 9: whole matches, some confirmed.
  const auto whole = [&](const Regex& re, std::uint8_t conf, EntityKind kind, auto&& confirm) {
    if (!on(kind)) return;
    re.for_each(text, data, [&](const MatchData& d) {
      const std::size_t start = Regex::group_start(d, 0);
      const std::size_t end = Regex::group_end(d, 0);
      if (confirm(text.substr(start, end - start))) push_if(out, start, end, conf, kind);
    });
  };
  const auto always = [](std::string_view) { return true; };
  whole(p.tckn, confidence::kTckn, EntityKind::Tckn, is_valid_tckn);
  whole(p.iban, confidence::kIban, EntityKind::Vkn, is_valid_tr_iban);
  whole(p.vkn, confidence::kVkn, EntityKind::Vkn, is_valid_vkn);
  if (on(EntityKind::Tel)) {
    find_emails(text, data, [&](std::size_t start, std::size_t end) {
      push_if(out, start, end, confidence::kEmail, EntityKind::Tel);
    });
  }
  whole(p.phone, confidence::kPhone, EntityKind::Tel, always);
  MatchData range_data;
  whole(p.esas, confidence::kEsas, EntityKind::Esas,
        [&](std::string_view match) { return !p.year_range.matches(match, range_data); });
  whole(p.kurum, confidence::kKurum, EntityKind::Kurum, always);
  if (on(EntityKind::Adres)) {
    find_addresses(text, data, [&](std::size_t start, std::size_t end) {
      push_if(out, start, end, confidence::kAdres, EntityKind::Adres);
    });
  }

  if (on(EntityKind::Kisi)) {
    // Rule 10: the name after a title, without the title.
    p.titled_name.for_each(text, data, [&](const MatchData& d) {
      const std::size_t start = Regex::group_start(d, 1);
      if (start == Regex::npos) return;
      push_if(out, start, Regex::group_end(d, 1), confidence::kTitledName, EntityKind::Kisi);
    });
    // Rule 11: capitalised runs split at stopwords.
    p.capital_run.for_each(text, data, [&](const MatchData& d) {
      push_name_runs(text, Regex::group_start(d, 0), Regex::group_end(d, 0), out);
    });
  }
  return resolve_overlaps(std::move(out));
}

std::vector<Candidate> resolve_overlaps(std::vector<Candidate> candidates) {
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) {
                     if (a.confidence != b.confidence) return a.confidence > b.confidence;
                     const std::size_t la = a.end - a.start;
                     const std::size_t lb = b.end - b.start;
                     if (la != lb) return la > lb;
                     return a.start < b.start;
                   });
  // Kept spans never overlap one another, so ordered by start they are also ordered by
  // end, and only the neighbours of a new span can overlap it.
  std::map<std::size_t, const Candidate*> kept;
  for (const Candidate& c : candidates) {
    auto next = kept.lower_bound(c.start);
    if (next != kept.end() && next->second->start < c.end) continue;
    if (next != kept.begin() && std::prev(next)->second->end > c.start) continue;
    kept.emplace(c.start, &c);
  }
  std::vector<Candidate> result;
  result.reserve(kept.size());
  for (const auto& [start, c] : kept) result.push_back(*c);
  return result;
}

}  // namespace orvane
