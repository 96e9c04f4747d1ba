// Names and addresses typed the way chat messages and quick notes are: in lower case, often
// without Turkish letters ("sukru bey", "oglum tolga", "kocatepe mh 18 sk no 7 d 4
// cankaya"). Without capitals they can only be told by their words, so these rules read
// only lines typed with no capitalised word (acronyms and a chat line's speaker aside), and
// compare each word's `ascii_skeleton` with the proper nouns, given names and places.
//
// Names:
//   - a word that can only be a name ("ozdemir", "erdal", a given name that is no common
//     word) makes a name by itself;
//   - a proper noun or given name that is also a common word ("gunes", "umut", "bahar")
//     is a name only with a cue: a title or a kin word before it ("dr", "avukatim", "esim",
//     "oglum"), "bey", "hanim", "abi", "abla", "ile" or "diye" after it, or the speaker's
//     place in a chat line ("] sukru ocak:").
// A name is at most three such words in a row; without a cue, common-word neighbours at its
// ends stay out unless they are given names too ("umut bahar").
#include <algorithm>
#include <array>
#include <functional>
#include <ranges>
#include <span>
#include <string>
#include <vector>

#include "masking/lexicon.h"
#include "masking/rules.h"
#include "masking/turkish.h"

namespace orvane::rules {

namespace {

constexpr std::array<std::string_view, 21> kCuesBefore = {
    "dr", "av", "avukat", "avukatim", "sayin", "sn", "bay", "bayan", "esim", "esi", "oglum",
    "oglu", "kizim", "kizi", "kardesim", "annem", "babam", "muvekkil", "muvekkilim", "doktor", "hemsire"};
constexpr std::array<std::string_view, 7> kCueWordsAfter = {"bey", "hanim", "abi", "abla", "usta", "hoca", "efendi"};
constexpr std::array<std::string_view, 2> kCuesAfter = {"ile", "diye"};
constexpr std::size_t kLongestName = 3;

enum class Typed { None, Weak, WeakGiven, Strong };

Typed classify(std::string_view skeleton) {
  if (skeleton.size() < 3 || lexicon::is_typed_title_or_role(skeleton)) return Typed::None;
  const lexicon::TypedGivenName given = lexicon::typed_given_name(skeleton);
  if (given.given) return given.common ? Typed::WeakGiven : Typed::Strong;
  if (lexicon::is_typed_name(skeleton)) return Typed::Strong;
  if (lexicon::is_typed_proper_common(skeleton)) return Typed::Weak;
  return Typed::None;
}

bool is_lower_word(const Word& w) { return w.letters && !w.capitalised && !w.all_caps; }

bool has_line_break(std::string_view gap) { return gap.find('\n') != std::string_view::npos; }

bool starts_with_any(std::string_view word, std::span<const std::string_view> prefixes) {
  return std::ranges::any_of(prefixes, [&](std::string_view p) { return word.starts_with(p); });
}

bool is_any(std::string_view word, std::span<const std::string_view> words) {
  return std::ranges::find(words, word) != words.end();
}

// The end of a chat line's speaker that begins at word `i` ("[14.10.2025 09:12] sukru ocak:"):
// up to three lower-case words between the time's bracket and a colon; `i` when none.
std::size_t speaker_end(const Words& words, std::size_t i, std::size_t last) {
  if (!words.gap_before(i).ends_with("] ")) return i;
  for (std::size_t end = i + 1; end <= last && end - i <= kLongestName; ++end) {
    if (!is_lower_word(words[end - 1])) return i;
    const std::string_view gap = words.gap_after(end - 1);
    if (gap.starts_with(":")) return end;
    if (!is_single_space(gap)) return i;
  }
  return i;
}

}  // namespace

TypedLines typed_lines(const Words& words) {
  TypedLines lines;
  std::size_t first = 0;
  bool lower = true;
  bool speaker = false;  // between a chat line's time and the colon after its speaker
  for (std::size_t i = 0; i < words.size(); ++i) {
    const Word& w = words[i];
    if (words.gap_before(i).ends_with("] ")) speaker = true;
    if (w.capitalised && !w.all_caps && !speaker) lower = false;
    if (words.gap_after(i).starts_with(":")) speaker = false;
    if (i + 1 == words.size() || has_line_break(words.gap_after(i))) {
      if (lower) lines.emplace_back(first, i + 1);
      first = i + 1;
      lower = true;
      speaker = false;
    }
  }
  return lines;
}

TypedCue typed_name_cue(const Words& words, std::size_t first, std::size_t end,
                        const std::function<std::string(std::size_t)>& skeleton) {
  const std::string_view gap_before = words.gap_before(first);
  const std::string_view gap_after = words.gap_after(end - 1);
  if (gap_before.ends_with("] ") && gap_after.starts_with(":")) return TypedCue::Strong;  // a chat line's speaker
  if (first > 0 && !has_line_break(gap_before) && words[first - 1].letters &&
      is_any(skeleton(first - 1), kCuesBefore)) {
    return TypedCue::Strong;
  }
  if (end >= words.size() || !is_single_space(gap_after) || !words[end].letters) return TypedCue::None;
  if (starts_with_any(skeleton(end), kCueWordsAfter)) return TypedCue::Strong;
  return is_any(skeleton(end), kCuesAfter) ? TypedCue::Weak : TypedCue::None;
}

void find_typed_names(const Words& words, const TypedLines& typed, std::vector<Candidate>& out) {
  for (const auto& [first, last] : typed) {
    std::vector<std::string> skeletons(last - first);
    std::vector<Typed> kinds(last - first, Typed::None);
    for (std::size_t i = first; i < last; ++i) {
      if (!is_lower_word(words[i]) || words.is_suffix(i)) continue;
      skeletons[i - first] = ascii_skeleton(words[i].folded);
      kinds[i - first] = classify(skeletons[i - first]);
    }
    const std::function<std::string(std::size_t)> skeleton = [&](std::size_t i) {
      if (i < first || i >= last) return ascii_skeleton(words[i].folded);
      if (skeletons[i - first].empty()) skeletons[i - first] = ascii_skeleton(words[i].folded);
      return skeletons[i - first];
    };
    for (std::size_t i = first; i < last;) {
      if (const std::size_t end = speaker_end(words, i, last); end > i) {
        // A chat line's speaker typed in lower case ("] sukru ocak:"), when one of its words
        // is a name: the whole speaker, but a common word at its end ("fatmagul muhasebe:").
        std::size_t to = end;
        while (to > i + 1 && kinds[to - 1 - first] == Typed::None && lexicon::is_common_word(words[to - 1].folded) &&
               !lexicon::is_calendar_word(words[to - 1].folded)) {
          --to;
        }
        if (std::ranges::any_of(std::views::iota(i, to), [&](std::size_t k) { return kinds[k - first] != Typed::None; })) {
          out.push_back({words[i].start, words[to - 1].end, confidence::kNameInContext, EntityKind::Kisi});
        }
        i = end;
        continue;
      }
      if (kinds[i - first] == Typed::None) {
        ++i;
        continue;
      }
      // The run: name words joined by single spaces, none carrying a suffix into the next.
      std::size_t end = i + 1;
      while (end < last && end - i < kLongestName && kinds[end - first] != Typed::None &&
             (is_single_space(words.gap_before(end)) || words.gap_before(end) == "-") && !words.has_suffix(end - 1)) {
        ++end;
      }
      // "ile" and "diye" follow any noun: they make a name of a given name only.
      const TypedCue said = typed_name_cue(words, i, end, skeleton);
      const bool cue = said == TypedCue::Strong ||
                       (said == TypedCue::Weak && std::ranges::any_of(std::views::iota(i, end), [&](std::size_t k) {
                          return kinds[k - first] == Typed::WeakGiven || kinds[k - first] == Typed::Strong;
                        }));
      std::size_t from = i;
      std::size_t to = end;
      if (!cue) {
        const auto strong = [&](std::size_t k) { return kinds[k - first] == Typed::Strong; };
        // Common words at the ends stay out; given names stay in beside a strong word.
        while (from < to && kinds[from - first] == Typed::Weak) ++from;
        while (to > from && kinds[to - 1 - first] == Typed::Weak) --to;
        if (!std::ranges::any_of(std::views::iota(from, to), strong)) {
          i = end;
          continue;
        }
      }
      out.push_back({words[from].start, words[to - 1].end,
                     cue ? confidence::kNameInContext : confidence::kNameRun, EntityKind::Kisi});
      i = end;
    }
  }
}

namespace {

constexpr std::array<std::string_view, 4> kNeighbourhoodKeys = {"mh", "mah", "mahalle", "mahallesi"};
constexpr std::array<std::string_view, 11> kStreetKeys = {"sk",  "sok", "sokak", "sokagi", "cd",     "cad",
                                                          "cadde", "caddesi", "blv", "bulvar", "bulvari"};
constexpr std::array<std::string_view, 7> kComponents = {"no", "kat", "k", "daire", "d", "blok", "apt"};

// Separators inside a typed address: a space, a full stop or colon with or without a space,
// a slash, a hyphen.
bool joins(std::string_view gap) {
  return gap == " " || gap == "." || gap == ". " || gap == ":" || gap == ": " || gap == "/" || gap == "-";
}

}  // namespace

// Addresses: a neighbourhood keyword ("mh", "mah.") after the neighbourhood's name, then
// streets ("18 sk", "ataturk cd"), "no" and numbers, "d", "kat" and "blok", and the district
// and province ("cankaya", "basaksehir istanbul"). A neighbourhood alone is no address:
// a street or a door number must follow.
void find_typed_addresses(const Words& words, const TypedLines& lines, std::vector<Candidate>& out) {
  for (const auto& [first, last] : lines) {
    const auto skeleton = [&](std::size_t i) { return ascii_skeleton(words[i].folded); };
    for (std::size_t i = first + 1; i < last; ++i) {
      if (!words[i].letters || !is_any(skeleton(i), kNeighbourhoodKeys) || !words[i - 1].letters ||
          !is_single_space(words.gap_before(i))) {
        continue;
      }
      std::size_t end = i + 1;
      bool street_or_door = false;
      for (std::size_t j = i + 1; j < last && joins(words.gap_before(j)); ++j) {
        const Word& w = words[j];
        const std::string typed = w.letters ? skeleton(j) : std::string();
        const bool key = w.letters && (is_any(typed, kStreetKeys) || is_any(typed, kComponents));
        const bool named_street = w.letters && j + 1 < last && words[j + 1].letters && is_single_space(words.gap_after(j)) &&
                                  is_any(skeleton(j + 1), kStreetKeys);
        const bool place = w.letters && lexicon::is_typed_place(typed);
        if (!(w.numeric || key || named_street || place)) break;
        if (key && typed != "blok" && typed != "apt") street_or_door = true;
        end = j + 1;
      }
      if (!street_or_door) continue;
      // A keyword or a separator it swallowed at the end stays out: the address ends on a
      // number, a street name or a place.
      while (end > i + 1 && words[end - 1].letters && is_any(skeleton(end - 1), kComponents)) --end;
      out.push_back({words[i - 1].start, words[end - 1].end, confidence::kAddress, EntityKind::Adres});
      i = end;
    }
  }
}

}  // namespace orvane::rules
