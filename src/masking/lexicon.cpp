#include "masking/lexicon.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "masking/lexicon_lists.h"
#include "masking/turkish.h"
#include "masking/word_tables.h"

namespace orvane::lexicon {

namespace {

// A stem of at least this many characters also matches every word it begins.
constexpr std::size_t kPrefixStemChars = 5;

std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += utf8::decode(text, pos).length) ++count;
  return count;
}

template <class F>
void for_each_line(std::string_view blob, F&& f) {
  while (!blob.empty()) {
    const std::size_t newline = blob.find('\n');
    f(blob.substr(0, newline));
    if (newline == std::string_view::npos) break;
    blob.remove_prefix(newline + 1);
  }
}

using WordSet = std::unordered_set<std::string>;

WordSet folded_set(std::string_view blob) {
  WordSet set;
  for_each_line(blob, [&](std::string_view line) { set.insert(fold_key(line)); });
  return set;
}

template <class List>
WordSet folded_set(const List& list) {
  WordSet set;
  for (std::string_view word : list) set.insert(fold_key(word));
  return set;
}

struct Tables {
  WordSet places;
  WordSet neighbourhoods;
  WordSet proper_nouns;
  WordSet given_names;
  WordSet legal_stems;
  WordSet legal_prefix_stems;
  std::size_t longest_prefix_stem = 0;
  WordSet titles;
  WordSet roles;
  WordSet titles_after;
  std::vector<std::string_view> lexicon;  // sorted by byte
  std::vector<std::string_view> suffixes;  // longest first

  Tables() {
    places = folded_set(word_tables::kProvinces);
    for_each_line(word_tables::kDistricts, [&](std::string_view line) { places.insert(fold_key(line)); });
    neighbourhoods = folded_set(word_tables::kNeighbourhoods);
    for_each_line(word_tables::kProperNouns, [&](std::string_view line) {
      std::string folded = fold_key(line);
      if (!places.contains(folded)) proper_nouns.insert(std::move(folded));
    });
    given_names = folded_set(lists::given_names());
    for (std::string_view stem : lists::legal_terms()) {
      std::string folded = fold_key(stem);
      if (char_count(folded) >= kPrefixStemChars) {
        longest_prefix_stem = std::max(longest_prefix_stem, folded.size());
        legal_prefix_stems.insert(folded);
      }
      legal_stems.insert(std::move(folded));
    }
    titles = folded_set(lists::titles());
    roles = folded_set(lists::roles());
    titles_after = folded_set(lists::titles_after());
    lexicon.reserve(200000);
    for_each_line(word_tables::kLexicon, [&](std::string_view line) { lexicon.push_back(line); });
    for_each_line(word_tables::kLexiconSuffixes, [&](std::string_view line) { suffixes.push_back(line); });
  }

  bool in_lexicon(std::string_view word) const {
    return std::binary_search(lexicon.begin(), lexicon.end(), word);
  }
};

const Tables& tables() {
  static std::once_flag once;
  static const Tables* instance = nullptr;
  std::call_once(once, [] { instance = new Tables(); });
  return *instance;
}

bool contains(const WordSet& set, std::string_view word) { return set.contains(std::string(word)); }

// The stem before a suffix that softened its last consonant ("tutanağ-ı" from "tutanak").
std::string hardened(std::string_view stem) {
  std::string out(stem);
  const auto replace_tail = [&](std::string_view from, std::string_view to) {
    if (!out.ends_with(from)) return false;
    out.replace(out.size() - from.size(), from.size(), to);
    return true;
  };
  if (replace_tail("ğ", "k") || replace_tail("b", "p") || replace_tail("c", "ç") || replace_tail("d", "t")) {
    return out;
  }
  return {};
}

bool common(const Tables& t, std::string_view word, int strips) {
  if (t.in_lexicon(word)) return true;
  if (strips == 0) return false;
  for (std::string_view suffix : t.suffixes) {
    if (!word.ends_with(suffix) || char_count(word) < char_count(suffix) + 3) continue;
    const std::string_view stem = word.substr(0, word.size() - suffix.size());
    if (common(t, stem, strips - 1)) return true;
    const std::string hard = hardened(stem);
    if (!hard.empty() && t.in_lexicon(hard)) return true;
  }
  return false;
}

}  // namespace

bool is_place(std::string_view folded) { return contains(tables().places, folded); }
bool is_neighbourhood(std::string_view folded) { return contains(tables().neighbourhoods, folded); }
bool is_common_word(std::string_view folded) { return common(tables(), folded, 2); }
bool is_exact_common_word(std::string_view folded) { return tables().in_lexicon(folded); }
bool is_calendar_word(std::string_view folded) {
  static constexpr std::string_view kCalendar[] = {
      "ocak", "şubat", "mart", "nisan", "mayıs", "haziran", "temmuz", "ağustos", "eylül", "ekim",
      "kasım", "aralık", "pazartesi", "salı", "çarşamba", "perşembe", "cuma", "cumartesi", "pazar"};
  for (std::string_view w : kCalendar) {
    if (w == folded) return true;
  }
  return false;
}
bool is_proper_noun(std::string_view folded) { return contains(tables().proper_nouns, folded); }
bool is_given_name(std::string_view folded) { return contains(tables().given_names, folded); }
bool is_title(std::string_view folded) { return contains(tables().titles, folded); }
bool is_role(std::string_view folded) { return contains(tables().roles, folded); }
bool is_title_after(std::string_view folded) { return contains(tables().titles_after, folded); }

bool is_legal_term(std::string_view folded) {
  const Tables& t = tables();
  if (contains(t.legal_stems, folded)) return true;
  std::size_t chars = 0;
  for (std::size_t pos = 0; pos < folded.size() && pos < t.longest_prefix_stem;) {
    pos += utf8::decode(folded, pos).length;
    ++chars;
    if (chars >= kPrefixStemChars && contains(t.legal_prefix_stems, folded.substr(0, pos))) return true;
  }
  return false;
}

}  // namespace orvane::lexicon
