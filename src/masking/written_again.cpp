#include "masking/written_again.h"

#include <algorithm>
#include <array>
#include <functional>
#include <ranges>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "masking/lexicon.h"
#include "masking/rules.h"
#include "masking/turkish.h"
#include "masking/word_tables.h"

namespace orvane {

namespace {

// Words of legal forms and trade abbreviations, typed: what a company's name is looked
// for without ("toprak yapi market" for "Toprak Yapı Market Ltd. Şti.").
constexpr std::array<std::string_view, 22> kFormWords = {
    "a",    "s",    "ltd", "sti", "limited", "sirketi", "anonim", "koll", "kom", "tic", "san",
    "ve",   "gmbh", "ag",  "inc", "llc",     "plc",     "sarl",   "srl",  "b",   "v",   "co"};

struct Pattern {
  std::vector<std::string> words;  // skeletons
  EntityKind kind;
  std::uint8_t confidence;
  bool part = false;        // one word of a person's name, looked for in lower case only
  bool needs_cue = false;   // a part that is also a common word, month or place
};

// The skeletons of the inflection suffixes, for a last word typed with its suffix glued on.
const std::unordered_set<std::string>& typed_suffixes() {
  static const auto* suffixes = [] {
    auto* set = new std::unordered_set<std::string>();
    std::string_view all = word_tables::kLexiconSuffixes;
    while (!all.empty()) {
      const std::size_t end = all.find('\n');
      set->insert(ascii_skeleton(all.substr(0, end)));
      all = end == std::string_view::npos ? std::string_view() : all.substr(end + 1);
    }
    return set;
  }();
  return *suffixes;
}

bool is_form_word(std::string_view skeleton) {
  return std::ranges::find(kFormWords, skeleton) != kFormWords.end();
}

void add_patterns(std::string_view value, const Candidate& c, std::vector<Pattern>& out) {
  const Words value_words(value);
  std::vector<std::string> skeletons;
  std::vector<std::string_view> folded;
  for (std::size_t i = 0; i < value_words.size(); ++i) {
    const Word& w = value_words[i];
    if (!w.letters && !w.numeric) continue;
    skeletons.push_back(ascii_skeleton(w.folded));
    folded.push_back(w.folded);
  }
  if (c.kind == EntityKind::Kurum) {
    while (!skeletons.empty() && is_form_word(skeletons.back())) skeletons.pop_back();
    if (skeletons.size() >= 2) out.push_back({std::move(skeletons), c.kind, c.confidence});
    return;
  }
  // Only a name with a word known as one: a phrase the name rule took for a person ("The
  // Turkish", "Distribution Agreement") must not make its words names everywhere.
  const bool known_name = std::ranges::any_of(std::views::iota(std::size_t{0}, skeletons.size()), [&](std::size_t i) {
    return lexicon::is_given_name(folded[i]) || lexicon::is_proper_noun(folded[i]) ||
           lexicon::is_typed_name(skeletons[i]) || lexicon::typed_given_name(skeletons[i]).given;
  });
  if (!known_name) return;
  if (skeletons.size() >= 2) out.push_back({skeletons, c.kind, c.confidence});
  for (std::size_t i = 0; i < skeletons.size(); ++i) {
    const std::string_view word = folded[i];
    const lexicon::Listed listed = lexicon::listed(word);
    if (utf8::count(word) < 2 || listed.title || listed.title_after || listed.role || lexicon::is_legal_term(word)) {
      continue;
    }
    // Alone, a part must be known as a name and as nothing else; any other needs its cue.
    const bool known = lexicon::is_given_name(word) || lexicon::is_proper_noun(word) ||
                       lexicon::is_typed_name(skeletons[i]) || lexicon::typed_given_name(skeletons[i]).given;
    const bool common = utf8::count(word) < 3 || !known || lexicon::is_common_word(word) ||
                        lexicon::is_calendar_word(word) || lexicon::is_place(word);
    out.push_back({{skeletons[i]}, c.kind, confidence::kKnownPart, true, common});
  }
}

}  // namespace

void find_written_again(std::string_view text, const Words& words, const JoinedLines& lines,
                        const rules::TypedLines& typed_lines, const std::vector<Candidate>& kept,
                        std::vector<Candidate>& out) {
  std::vector<Pattern> patterns;
  for (const Candidate& c : kept) {
    if (c.kind == EntityKind::Kisi || c.kind == EntityKind::Kurum) {
      add_patterns(text.substr(c.start, c.end - c.start), c, patterns);
    }
  }
  if (patterns.empty()) return;
  // Longest first, so that a whole name wins over its parts.
  std::ranges::stable_sort(patterns, std::greater{}, [](const Pattern& p) { return p.words.size(); });
  std::unordered_map<std::string_view, std::vector<std::size_t>> by_first;
  std::unordered_set<std::string> seen;
  for (std::size_t p = 0; p < patterns.size(); ++p) {
    std::string joined;
    for (const std::string& w : patterns[p].words) joined += w + ' ';
    if (!seen.insert(joined).second) continue;
    by_first[patterns[p].words.front()].push_back(p);
  }
  // What the first words look like, to pass over most words without looking them up: by
  // the first character, the lengths (in characters) that occur.
  std::array<std::uint64_t, 128> lengths_by_first{};
  std::size_t shortest_first = std::string::npos;
  std::size_t longest_first = 0;
  for (const auto& [first, ids] : by_first) {
    const auto c = static_cast<unsigned char>(first.front());
    if (c < 128) lengths_by_first[c] |= std::uint64_t{1} << std::min<std::size_t>(first.size(), 63);
    shortest_first = std::min(shortest_first, first.size());
    longest_first = std::max(longest_first, first.size());
  }
  const auto may_start = [&](const Word& w, std::size_t glued_up_to) {
    auto c = static_cast<unsigned char>(w.folded.front());
    if (c >= 128) c = static_cast<unsigned char>(ascii_skeleton(w.folded.substr(0, std::min<std::size_t>(2, w.folded.size()))).front());
    if (c >= 128) return true;
    const std::uint64_t want = lengths_by_first[c];
    const std::size_t chars = std::min<std::size_t>(w.chars, 63);
    std::uint64_t lengths = std::uint64_t{1} << chars;
    for (std::size_t cut = 1; cut <= glued_up_to && cut < chars; ++cut) lengths |= std::uint64_t{1} << (chars - cut);
    return (want & lengths) != 0;
  };

  // Words in lines typed in lower case may carry a suffix glued on ("tolgayi").
  std::vector<bool> typed(words.size(), false);
  for (const auto& [first, last] : typed_lines) {
    for (std::size_t i = first; i < last; ++i) typed[i] = true;
  }
  constexpr std::size_t kLongestSuffix = 7;

  const std::function<std::string(std::size_t)> skeleton_at = [&](std::size_t i) {
    return ascii_skeleton(words[i].folded);
  };
  const auto source_start = [&](std::size_t i) { return lines.start_in_source(words[i].start); };
  const auto source_end = [&](std::size_t i) { return lines.end_in_source(words[i].end); };

  std::size_t k = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const Word& w = words[i];
    if (!w.letters && !w.numeric) continue;
    const bool lower = w.letters && !w.capitalised && !w.all_caps;
    const bool glue = typed[i] && lower;
    if (!may_start(w, glue ? kLongestSuffix : 0)) continue;
    const std::size_t start = source_start(i);
    while (k < kept.size() && kept[k].end <= start) ++k;
    if (k < kept.size() && kept[k].start < source_end(i)) continue;
    const std::string word_typed = ascii_skeleton(w.folded);
    // Words are compared whole; the last may carry a suffix typed without an apostrophe.
    std::span<const std::size_t> candidates;
    if (const auto found = by_first.find(word_typed); found != by_first.end()) {
      candidates = found->second;
    } else if (glue) {
      for (std::size_t cut = std::min(word_typed.size() - 1, longest_first); cut >= shortest_first && cut > 0; --cut) {
        const auto f = by_first.find(std::string_view(word_typed).substr(0, cut));
        if (f != by_first.end() && typed_suffixes().contains(word_typed.substr(cut))) {
          candidates = f->second;
          break;
        }
      }
    }
    for (std::size_t p : candidates) {
      const Pattern& pattern = patterns[p];
      const std::size_t n = pattern.words.size();
      if (i + n > words.size()) continue;
      if (pattern.part && !lower) continue;
      std::size_t last_chars = 0;  // the characters of the last word that belong to the name
      bool match = true;
      for (std::size_t j = 0; j < n && match; ++j) {
        const std::size_t at = i + j;
        if (j > 0 && (is_break(words.gap_before(at)) || words.is_suffix(at))) match = false;
        if (!match) break;
        const std::string at_typed = j == 0 ? word_typed : ascii_skeleton(words[at].folded);
        const std::string& want = pattern.words[j];
        if (at_typed == want) {
          last_chars = 0;
        } else if (j + 1 == n && typed[at] && at_typed.starts_with(want) &&
                   typed_suffixes().contains(at_typed.substr(want.size()))) {
          last_chars = utf8::count(want);
        } else {
          match = false;
        }
      }
      if (!match) continue;
      if (pattern.needs_cue && rules::typed_name_cue(words, i, i + n, skeleton_at) == rules::TypedCue::None) continue;
      std::size_t end = source_end(i + n - 1);
      if (last_chars > 0) {
        // The skeleton keeps one character for each: count them in the text as written.
        const std::size_t word_start = source_start(i + n - 1);
        std::size_t pos = word_start;
        for (std::size_t c = 0; c < last_chars && pos < end; ++c) pos += utf8::decode(text, pos).length;
        end = pos;
      }
      out.push_back({start, end, pattern.confidence, pattern.kind});
      i += n - 1;
      break;
    }
  }
}

}  // namespace orvane
