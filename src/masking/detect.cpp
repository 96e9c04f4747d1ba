#include "masking/detect.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>

#include "masking/lexicon.h"
#include "masking/line_wraps.h"
#include "masking/rules.h"
#include "masking/turkish.h"
#include "masking/words.h"
#include "masking/written_again.h"

namespace orvane {

namespace {

// The people whose names' parts are looked for: found in the text, known to the
// conversation, in the dictionary.
struct NamedPeople {
  const PeopleIndex& found;
  const PeopleIndex& known;
  const PeopleIndex* dictionary;

  bool empty() const { return found.empty() && known.empty() && (dictionary == nullptr || dictionary->empty()); }
  bool has_word(std::string_view folded) const {
    return found.has_word(folded) || known.has_word(folded) || (dictionary != nullptr && dictionary->has_word(folded));
  }
};

// True when word i opens a sentence or a line: capitalised there whatever it is.
bool opens_sentence(const Words& words, std::size_t i) {
  if (i == 0) return true;
  const std::string_view gap = words.gap_before(i);
  return gap.find('\n') != std::string_view::npos || gap.starts_with(". ") || gap.starts_with("! ") ||
         gap.starts_with("? ") || gap.starts_with(": ");
}

// A month, weekday or season: the part of a name it is ("Kış", "Ocak") is one only where a
// name stands, not at the start of a sentence, beside a number ("5 Ocak") or before "günü".
bool is_date_word(std::string_view folded) {
  static constexpr std::string_view kSeasons[] = {"kış", "yaz", "bahar", "güz", "ilkbahar", "sonbahar"};
  return lexicon::is_calendar_word(folded) || std::ranges::find(kSeasons, folded) != std::end(kSeasons);
}

bool stands_as_date(const Words& words, std::size_t i) {
  if (words.has_suffix(i) || !is_date_word(words[i].folded)) return false;
  if (opens_sentence(words, i)) return true;
  const bool number_before = i > 0 && words[i - 1].numeric && is_single_space(words.gap_before(i));
  const bool number_after = i + 1 < words.size() && words[i + 1].numeric && is_single_space(words.gap_after(i));
  const bool day_after = i + 1 < words.size() && (words[i + 1].folded.starts_with("gün") ||
                                                  words[i + 1].folded.starts_with("ay"));
  return number_before || number_after || day_after;
}

// Capitalised words of known people outside every span so far, adjacent ones joined, but
// for a month, weekday or season standing as a date.
// `words` are those of the joined lines; `kept` and the parts found are in the text's
// offsets.
void find_parts(const Words& words, const JoinedLines& lines, const NamedPeople& people,
                const std::vector<Candidate>& kept, std::vector<Candidate>& out) {
  std::size_t k = 0;
  bool open = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const Word& w = words[i];
    const std::size_t start = lines.start_in_source(w.start);
    const std::size_t end = lines.end_in_source(w.end);
    while (k < kept.size() && kept[k].end <= start) ++k;
    const bool inside = k < kept.size() && kept[k].start < end;
    const bool part = !inside && w.capitalised && w.letters && !words.is_suffix(i) && people.has_word(w.folded) &&
                      !stands_as_date(words, i);
    if (!part) {
      open = false;
      continue;
    }
    if (open && is_single_space(words.gap_before(i))) {
      out.back().end = end;
    } else {
      out.push_back({start, end, confidence::kKnownPart, EntityKind::Kisi});
    }
    open = !words.has_suffix(i);
  }
}

// The parts of a dropped address or company that no kept span covers, trimmed to their
// first and last word: a dictionary term inside an address must not leave the rest of the
// address visible. `kept` is sorted by start and free of overlaps.
void add_remainders(std::string_view text, const Candidate& dropped, const std::vector<Candidate>& kept,
                    std::vector<Candidate>& out) {
  const auto push = [&](std::size_t start, std::size_t end) {
    const Words piece(text.substr(start, end - start));
    if (piece.size() == 0) return;
    out.push_back({start + piece[0].start, start + piece[piece.size() - 1].end, dropped.confidence, dropped.kind});
  };
  // The first kept span that ends after the dropped one starts.
  auto it = std::lower_bound(kept.begin(), kept.end(), dropped.start,
                             [](const Candidate& k, std::size_t pos) { return k.end <= pos; });
  std::size_t from = dropped.start;
  for (; it != kept.end() && it->start < dropped.end; ++it) {
    if (it->start > from) push(from, it->start);
    from = std::max(from, it->end);
  }
  if (from < dropped.end) push(from, dropped.end);
}

// `kept` (the result of resolving overlaps) with `more` (sorted by start) added, when no
// span of `more` overlaps a kept one or another of `more`: then resolving the union
// keeps everything, sorted by start, and the merge gives that at once. None otherwise.
// (A point, an empty span, conflicts with a span that covers it or begins at it.)
std::optional<std::vector<Candidate>> merged_if_apart(const std::vector<Candidate>& kept,
                                                      const std::vector<Candidate>& more) {
  std::vector<Candidate> all;
  all.reserve(kept.size() + more.size());
  std::merge(kept.begin(), kept.end(), more.begin(), more.end(), std::back_inserter(all),
             [](const Candidate& a, const Candidate& b) { return a.start < b.start; });
  std::size_t covered_to = 0;  // the furthest end of a span so far
  std::optional<std::size_t> point;  // the position of the last point, if any
  for (const Candidate& c : all) {
    if (c.end < c.start) return std::nullopt;
    const bool is_point = c.start == c.end;
    if (c.start < covered_to || (point && *point == c.start)) return std::nullopt;
    if (is_point) {
      point = c.start;
    } else {
      covered_to = c.end;
    }
  }
  return all;
}

// "Kaya-Erdem", "Whitfield-Shah": a double surname joined by a hyphen is one name. A
// person's span that stops at a hyphen takes the capitalised word glued after it too.
void take_hyphenated_surnames(std::string_view text, std::span<Candidate> spans) {
  for (Candidate& c : spans) {
    if (c.kind != EntityKind::Kisi) continue;
    while (c.end + 1 < text.size() && text[c.end] == '-') {
      const utf8::Char first = utf8::decode(text, c.end + 1);
      if (first.code == utf8::kInvalid || u_isUUppercase(static_cast<UChar32>(first.code)) == 0) break;
      std::size_t end = c.end + 1 + first.length;
      while (end < text.size()) {
        const utf8::Char next = utf8::decode(text, end);
        if (next.code == utf8::kInvalid || u_isalpha(static_cast<UChar32>(next.code)) == 0) break;
        end += next.length;
      }
      c.end = end;
    }
  }
}

bool is_kept(const Candidate& c, const std::vector<Candidate>& kept) {
  const auto it = std::lower_bound(kept.begin(), kept.end(), c.start,
                                   [](const Candidate& k, std::size_t pos) { return k.start < pos; });
  return it != kept.end() && *it == c;
}

}  // namespace

KnownValues::KnownValues() : matcher_(std::span<const ValueRef>{}) {}

KnownValues::KnownValues(std::span<const ValueRef> values) : matcher_(values) {
  for (const ValueRef& v : values) {
    if (v.kind == EntityKind::Kisi) people_.add(v.value);
  }
}

std::vector<Candidate> detect(std::string_view text, const std::vector<DictEntry>& dictionary,
                              const KindSet& enabled, std::span<const KnownValue> known) {
  PeopleIndex people;
  for (const DictEntry& entry : dictionary) {
    if (entry.kind == EntityKind::Kisi) people.add(entry.value);
  }
  std::vector<ValueRef> refs;
  refs.reserve(known.size());
  for (const KnownValue& v : known) refs.push_back({v.value, v.kind});
  return detect(text, DictionaryMatcher(dictionary), enabled, KnownValues(refs), &people);
}

std::vector<Candidate> detect(std::string_view text, const DictionaryMatcher& dictionary,
                              const KindSet& enabled, const KnownValues& known,
                              const PeopleIndex* dictionary_people) {
  std::vector<Candidate> out;
  if (text.empty() || enabled.empty()) return out;
  const auto on = [&](EntityKind kind) { return enabled.contains(kind); };

  // The dictionary and the values the conversation already masked: found wherever they
  // reappear, in any case and with suffixes.
  if (!dictionary.empty() || !known.matcher().empty()) {
    const FoldedText folded(text);
    dictionary.find(folded, out);
    known.matcher().find(folded, out);
  }

  // The rules read a line end that wraps running text as the space it stands for; their
  // spans are then taken back to the text's offsets.
  const JoinedLines lines(text);
  const std::size_t from_rules = out.size();
  rules::find_identifiers(lines.text(), enabled, out);
  const Words words(lines.text());
  const rules::TypedLines typed = rules::typed_lines(words);
  if (on(EntityKind::Kurum)) {
    rules::find_companies(words, out);
    rules::find_trade_names(words, out);
  }
  if (on(EntityKind::Adres)) {
    rules::find_addresses(words, out);
    rules::find_foreign_addresses(words, out);
    rules::find_typed_addresses(words, typed, out);
  }
  if (on(EntityKind::Kisi)) {
    rules::find_names(words, out);
    rules::find_initials(words, out);
    rules::find_typed_names(words, typed, out);
  }
  if (lines.joined()) {
    for (std::size_t i = from_rules; i < out.size(); ++i) {
      out[i].start = lines.start_in_source(out[i].start);
      out[i].end = lines.end_in_source(out[i].end);
    }
  }
  take_hyphenated_surnames(text, std::span(out).subspan(from_rules));
  std::erase_if(out, [&](const Candidate& c) { return !on(c.kind); });
  std::vector<Candidate> structured;
  for (const Candidate& c : out) {
    if (c.kind == EntityKind::Adres || c.kind == EntityKind::Kurum) structured.push_back(c);
  }
  std::vector<Candidate> kept = resolve_overlaps(std::move(out));
  std::vector<Candidate> remainders;
  for (const Candidate& c : structured) {
    if (!is_kept(c, kept)) add_remainders(text, c, kept, remainders);
  }
  if (!remainders.empty()) {
    // Remainders lie between kept spans by construction; only two dropped spans that
    // overlapped can leave remainders that overlap (then all are resolved, as before).
    // Sorting them by start, stably, changes no outcome: only identical spans are told
    // apart by their order, and theirs stays.
    std::ranges::stable_sort(remainders, {}, &Candidate::start);
    if (auto merged = merged_if_apart(kept, remainders)) {
      kept = std::move(*merged);
    } else {
      kept.insert(kept.end(), remainders.begin(), remainders.end());
      kept = resolve_overlaps(std::move(kept));
    }
  }
  if (!on(EntityKind::Kisi)) return kept;

  // Second pass: the parts of the people found so far, of those the conversation
  // already masked and of the dictionary's.
  PeopleIndex found;
  for (const Candidate& c : kept) {
    if (c.kind == EntityKind::Kisi) found.add(text.substr(c.start, c.end - c.start));
  }
  const NamedPeople people{found, known.people(), dictionary_people};
  std::vector<Candidate> more;
  if (!people.empty()) find_parts(words, lines, people, kept, more);
  // Then the people and companies found, written again in another case or without Turkish
  // letters, outside the spans and parts so far.
  std::vector<Candidate> so_far = kept;
  so_far.insert(so_far.end(), more.begin(), more.end());
  std::ranges::sort(so_far, {}, &Candidate::start);
  find_written_again(text, words, lines, typed, so_far, more);
  std::ranges::stable_sort(more, {}, &Candidate::start);
  if (more.empty()) return kept;
  take_hyphenated_surnames(text, more);
  // The parts lie outside every kept span by construction: mostly a merge does.
  if (auto merged = merged_if_apart(kept, more)) return std::move(*merged);
  kept.insert(kept.end(), more.begin(), more.end());
  return resolve_overlaps(std::move(kept));
}

}  // namespace orvane
