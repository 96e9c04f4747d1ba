#include "masking/lexicon.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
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

// A set of folded words laid out as the compiled-in tables are (see word_tables.h), built
// once: a look-up hashes the word once and compares one or two entries, and the hash of
// each prefix comes on the way (the legal stems match the words they begin). Each entry
// carries the bits of the lists that hold it.
class FlatWordSet {
 public:
  void insert(std::string_view word, std::uint8_t lists = 1) { words_.emplace_back(word, lists); }

  // After the last insert.
  void build() {
    std::size_t size = 16;
    while (size < 2 * words_.size()) size *= 2;
    slots_.assign(size, 0);
    for (const auto& [word, lists] : words_) {
      if (word.find('\n') != std::string::npos) continue;
      if (const std::size_t at = table().find(word, word_tables::WordTable::hash(word)); at != kMissing) {
        lists_[at] |= lists;
        continue;
      }
      const auto offset = static_cast<std::uint32_t>(entries_.size());
      entries_ += word;
      entries_ += '\n';
      lists_.resize(entries_.size(), 0);
      lists_[offset] = lists;
      std::size_t slot = word_tables::WordTable::hash(word) & (size - 1);
      while (slots_[slot] != 0) slot = (slot + 1) & (size - 1);
      slots_[slot] = offset + 1;
    }
    words_.clear();
  }

  word_tables::WordTable table() const { return {entries_, slots_}; }

  // The bits of the lists that hold the word; 0 when none does.
  std::uint8_t lists_of(std::string_view word) const {
    const std::size_t at = table().find(word, word_tables::WordTable::hash(word));
    return at == kMissing ? 0 : lists_[at];
  }

 private:
  static constexpr std::size_t kMissing = word_tables::WordTable::kMissing;
  std::vector<std::pair<std::string, std::uint8_t>> words_;
  std::string entries_;
  std::vector<std::uint8_t> lists_;  // by entry offset
  std::vector<std::uint32_t> slots_;
};

// The bits of the short lists in `Lists::short_lists`.
constexpr std::uint8_t kGivenName = 1;
constexpr std::uint8_t kTitle = 2;
constexpr std::uint8_t kRole = 4;
constexpr std::uint8_t kTitleAfter = 8;
constexpr std::uint8_t kCalendarWord = 16;
// The bits of `Lists::typed_given`.
constexpr std::uint8_t kTypedGiven = 1;
constexpr std::uint8_t kTypedGivenCommon = 2;
constexpr std::uint8_t kTypedTitleOrRole = 4;

template <class List>
void insert_folded(FlatWordSet& set, const List& list, std::uint8_t bit) {
  for (std::string_view word : list) set.insert(fold_key(word), bit);
}

// The program's own lists, a few hundred words, folded once on first use. The large
// tables (gazetteer, lexicon, proper nouns) need no preparing: see word_tables.h.
struct Lists {
  FlatWordSet short_lists;  // given names, titles, roles, titles after, calendar words
  FlatWordSet legal_stems;
  FlatWordSet legal_prefix_stems;
  std::size_t longest_prefix_stem = 0;
  std::vector<std::string_view> suffixes;  // longest first

  Lists() {
    insert_folded(short_lists, lists::given_names(), kGivenName);
    insert_folded(short_lists, lists::titles(), kTitle);
    insert_folded(short_lists, lists::roles(), kRole);
    insert_folded(short_lists, lists::titles_after(), kTitleAfter);
    static constexpr std::string_view kCalendarWords[] = {
        "ocak", "şubat", "mart", "nisan", "mayıs", "haziran", "temmuz", "ağustos", "eylül", "ekim",
        "kasım", "aralık", "pazartesi", "salı", "çarşamba", "perşembe", "cuma", "cumartesi", "pazar"};
    for (std::string_view word : kCalendarWords) short_lists.insert(word, kCalendarWord);
    short_lists.build();
    for (std::string_view stem : lists::legal_terms()) {
      std::string folded = fold_key(stem);
      if (char_count(folded) >= kPrefixStemChars) {
        longest_prefix_stem = std::max(longest_prefix_stem, folded.size());
        legal_prefix_stems.insert(folded);
      }
      legal_stems.insert(folded);
    }
    legal_stems.build();
    legal_prefix_stems.build();
    for_each_line(word_tables::kLexiconSuffixes, [&](std::string_view line) { suffixes.push_back(line); });
  }
};

// The given names, titles and roles as typed without Turkish letters: made on first need,
// which only a text with typed lines or a name to find again has.
struct TypedLists {
  FlatWordSet words;

  explicit TypedLists(const FlatWordSet& short_lists) {
    for (std::string_view name : lists::given_names()) {
      const std::string folded = fold_key(name);
      const bool common = word_tables::kLexicon.contains(folded) || (short_lists.lists_of(folded) & kCalendarWord) != 0;
      words.insert(ascii_skeleton(folded), common ? kTypedGiven | kTypedGivenCommon : kTypedGiven);
    }
    for (const auto& list : {lists::titles(), lists::roles(), lists::titles_after()}) {
      for (std::string_view word : list) words.insert(ascii_skeleton(fold_key(word)), kTypedTitleOrRole);
    }
    words.build();
  }
};

const Lists& own_lists();

const FlatWordSet& typed_lists() {
  static const TypedLists* instance = new TypedLists(own_lists().short_lists);
  return instance->words;
}

const Lists& own_lists() {
  static std::once_flag once;
  static const Lists* instance = nullptr;
  std::call_once(once, [] { instance = new Lists(); });
  return *instance;
}

bool contains(const FlatWordSet& set, std::string_view word) { return set.table().contains(word); }

std::uint8_t short_lists_of(std::string_view folded) { return own_lists().short_lists.lists_of(folded); }

bool in_lexicon(std::string_view word) { return word_tables::kLexicon.contains(word); }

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

bool common(const Lists& l, std::string_view word, int strips) {
  if (in_lexicon(word)) return true;
  if (strips == 0) return false;
  for (std::string_view suffix : l.suffixes) {
    if (!word.ends_with(suffix) || char_count(word) < char_count(suffix) + 3) continue;
    const std::string_view stem = word.substr(0, word.size() - suffix.size());
    if (common(l, stem, strips - 1)) return true;
    const std::string hard = hardened(stem);
    if (!hard.empty() && in_lexicon(hard)) return true;
  }
  return false;
}

}  // namespace

bool is_place(std::string_view folded) {
  // The gazetteer's provinces and districts, and the regions they lie in.
  static constexpr std::string_view kRegions[] = {"anadolu", "trakya", "rumeli", "marmara", "karadeniz", "ege"};
  return word_tables::kPlaces.contains(folded) || std::ranges::find(kRegions, folded) != std::end(kRegions);
}
bool is_neighbourhood(std::string_view folded) { return word_tables::kNeighbourhoods.contains(folded); }
bool is_common_word(std::string_view folded) { return common(own_lists(), folded, 2); }
bool is_exact_common_word(std::string_view folded) { return in_lexicon(folded); }
bool is_calendar_word(std::string_view folded) { return (short_lists_of(folded) & kCalendarWord) != 0; }
bool is_proper_noun(std::string_view folded) { return word_tables::kProperNouns.contains(folded); }
bool is_given_name(std::string_view folded) {
  return (short_lists_of(folded) & kGivenName) != 0 || word_tables::kGivenNames.contains(folded);
}
bool is_common_given_name(std::string_view folded) { return word_tables::kCommonGivenNames.contains(folded); }
bool is_foreign_given_name(std::string_view folded) { return word_tables::kForeignGivenNames.contains(folded); }
bool is_country(std::string_view folded) { return word_tables::kCountries.contains(folded); }
bool is_english_word(std::string_view folded) { return word_tables::kEnglishWords.contains(folded); }
bool is_title(std::string_view folded) { return (short_lists_of(folded) & kTitle) != 0; }
bool is_role(std::string_view folded) { return (short_lists_of(folded) & kRole) != 0; }
bool is_title_after(std::string_view folded) { return (short_lists_of(folded) & kTitleAfter) != 0; }

bool is_typed_name(std::string_view skeleton) { return word_tables::kTypedNames.contains(skeleton); }
bool is_typed_proper_common(std::string_view skeleton) { return word_tables::kTypedProperCommon.contains(skeleton); }
bool is_typed_place(std::string_view skeleton) { return word_tables::kTypedPlaces.contains(skeleton); }
bool is_typed_title_or_role(std::string_view skeleton) {
  return (typed_lists().lists_of(skeleton) & kTypedTitleOrRole) != 0;
}

TypedGivenName typed_given_name(std::string_view skeleton) {
  const std::uint8_t bits = typed_lists().lists_of(skeleton);
  return {.given = (bits & kTypedGiven) != 0, .common = (bits & kTypedGivenCommon) != 0};
}

Listed listed(std::string_view folded) {
  const std::uint8_t bits = short_lists_of(folded);
  return {.given_name = (bits & kGivenName) != 0,
          .title = (bits & kTitle) != 0,
          .role = (bits & kRole) != 0,
          .title_after = (bits & kTitleAfter) != 0,
          .calendar = (bits & kCalendarWord) != 0};
}

bool is_legal_term(std::string_view folded) {
  const Lists& t = own_lists();
  if (contains(t.legal_stems, folded)) return true;
  const word_tables::WordTable prefix_stems = t.legal_prefix_stems.table();
  std::uint32_t hash = word_tables::WordTable::kHashStart;
  std::size_t chars = 0;
  for (std::size_t pos = 0; pos < folded.size() && pos < t.longest_prefix_stem;) {
    const std::size_t end = pos + utf8::decode(folded, pos).length;
    for (; pos < end; ++pos) hash = word_tables::WordTable::hash_step(hash, folded[pos]);
    ++chars;
    if (chars >= kPrefixStemChars && prefix_stems.contains(folded.substr(0, pos), hash)) return true;
  }
  return false;
}

}  // namespace orvane::lexicon
