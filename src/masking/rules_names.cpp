// Person names in context. A name is a run of capitalised words (title case or all
// capitals) joined by single spaces on one line, never across a line break, a table
// column or an apostrophe suffix, with initials ("Zeynep Ş. Koç") and a maiden name in
// brackets ("Fatma (Özdemir) Arslan") inside. Legal, court and institution words and
// acronyms split runs. A run is a name when
//   - a title or role stands before it ("Av.", "Sayın", "davalı", "DAVACI :"), a word such
//     as "Bey", "Hanım", "oğlu" after it, or it is the speaker of a chat line ("[09:01]
//     Gökçe:"), and it has a word that is not a common one or that the spelling dictionary
//     also lists as a proper noun ("kızı Buse", "eşi Rahim Karakuş");
//   - it has two or more words and one is a given name ("Kasım Öztürk", "Hüseyin Ocak");
//   - it has two or more words and none is a common word or a place ("Yazıcıoğlu Demirtaş");
//   - it is a lone given name that is no common word and no place ("Kerem").
// So "Türk Borçlar Kanunu", "Adli Tıp Kurumu", "DAVA DİLEKÇESİ" and "Kaza Tespit
// Tutanağı" are no names, and month and weekday words are names only beside one.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "masking/lexicon.h"
#include "masking/rules.h"
#include "masking/turkish.h"

namespace orvane::rules {

namespace {

// `Proper` is a common word that is also a proper noun ("Buse", "Damla", "Rahim"): a name
// only with a cue.
// `Foreign` is a given name of another language: a name word beside another, never alone.
// `CommonGiven` is a given name that is also a common word ("Elvan", "Su"): a name word
// beside a surname that is no common word, never alone.
enum class Cls { Stop, Initial, Given, Foreign, CommonGiven, Common, Proper, Place, Other };

// An all-caps word right after an all-caps given name is a surname, however short
// ("SELÇUK ARAS", "ALİ EGE").
bool after_capital_given_name(const Words& words, std::size_t i) {
  if (i == 0 || !is_single_space(words.gap_before(i))) return false;
  const Word& before = words[i - 1];
  return before.all_caps && before.letters && lexicon::is_given_name(before.folded);
}

Cls classify(const Words& words, std::size_t i) {
  const Word& w = words[i];
  if (!w.letters || !w.capitalised) return Cls::Stop;
  if (w.chars == 1) {
    if (i + 1 < words.size() && words.is_elided_name(i + 1)) return Cls::Other;  // the "O" of "O'Connor"
    const std::string_view gap = words.gap_after(i);
    return gap.starts_with(".") ? Cls::Initial : Cls::Stop;
  }
  const std::string_view f = w.folded;
  const lexicon::Listed listed = lexicon::listed(f);
  if (f == "ve" || f == "ile" || f == "veya" || listed.title || listed.title_after || listed.role) {
    return Cls::Stop;
  }
  // A month or weekday with a suffix or beside a number is a date ("Ağustos'ta", "16 Ocak
  // 2025"); elsewhere it may be a name ("Kasım Öztürk", "Hüseyin Ocak").
  if (listed.calendar &&
      (words.has_suffix(i) || (i > 0 && words[i - 1].numeric && is_single_space(words.gap_before(i))) ||
       (i + 1 < words.size() && words[i + 1].numeric && is_single_space(words.gap_after(i))))) {
    return Cls::Stop;
  }
  if (listed.given_name || lexicon::is_given_name(f)) return Cls::Given;
  if (lexicon::is_legal_term(f)) return Cls::Stop;
  // An acronym (TMK, UYAP, GES); short surnames in capitals (KOÇ, TUNÇ) are words.
  if (w.all_caps && w.chars <= 4 && !lexicon::is_common_word(f) && !lexicon::is_proper_noun(f) &&
      !after_capital_given_name(words, i)) {
    return Cls::Stop;
  }
  // A country is a place ("İsviçre'de", "Deutschland"), whatever stands before it.
  if (lexicon::is_country(f)) return Cls::Place;
  if (lexicon::is_foreign_given_name(f)) return Cls::Foreign;
  // English running text in e-mails and contracts ("Distribution Agreement", "Dear").
  if (lexicon::is_english_word(f) && !lexicon::is_proper_noun(f)) return Cls::Common;
  if (lexicon::is_place(f)) return Cls::Place;
  if (lexicon::is_common_given_name(f)) return Cls::CommonGiven;
  if (lexicon::is_common_word(f)) return lexicon::is_proper_noun(f) ? Cls::Proper : Cls::Common;
  return Cls::Other;
}

bool opens_bracket(std::string_view gap) { return gap == " (" || gap == "("; }
bool closes_bracket(std::string_view gap) { return gap.starts_with(")"); }

// Label cues of a "LABEL : value" line whose value is a person.
constexpr std::string_view kLabelCues[] = {
    "davacı", "davalı", "vekil", "müşteki", "şüpheli", "sanık", "hakim", "hâkim", "katip", "kâtip",
    "savcı", "muris", "veren", "eden", "soyadı", "kiracı", "arabulucu", "başvurucu", "muhatap",
    "keşideci", "borçlu", "alacaklı", "müdafi", "bilirkişi", "yetkili", "mirasçı", "tanık",
    "istenen", "kimden", "kime", "ana", "anne", "baba", "mağdur",
};

// Only a short label counts; the look-back is bounded so that a text without line breaks
// stays linear.
constexpr std::size_t kLabelReach = 80;

// The text from the start of the line to `start`; none when the line began more than
// `kLabelReach` bytes earlier.
std::optional<std::string_view> line_prefix(std::string_view text, std::size_t start) {
  const std::size_t reach = start > kLabelReach ? start - kLabelReach : 0;
  const std::size_t line = text.substr(reach, start - reach).rfind('\n');
  if (line == std::string_view::npos && reach > 0) return std::nullopt;
  const std::size_t from = line == std::string_view::npos ? 0 : reach + line + 1;
  return text.substr(from, start - from);
}

bool labelled_line(std::string_view text, std::size_t start) {
  const auto line = line_prefix(text, start);
  if (!line) return false;
  std::string_view prefix = *line;
  while (!prefix.empty() && (prefix.back() == ' ' || prefix.back() == '\t')) prefix.remove_suffix(1);
  if (!prefix.ends_with(':') || prefix.size() > 60) return false;
  // Whole label words that begin with a cue ("DAVALILAR", "VEKİLİ"; not "NEDENLER").
  const Words label(prefix);
  for (std::size_t k = 0; k < label.size(); ++k) {
    for (std::string_view cue : kLabelCues) {
      if (label[k].folded.starts_with(cue)) return true;
    }
  }
  return false;
}

bool cue_before(const Words& words, std::size_t first) {
  if (labelled_line(words.text(), words[first].start)) return true;
  if (first == 0) return false;
  const std::string_view gap = words.gap_before(first);
  if (!(is_single_space(gap) || gap == ". " || gap == ": ")) return false;
  const lexicon::Listed listed = lexicon::listed(words[first - 1].folded);
  return listed.title || listed.role;
}

// The prefix of a chat export's line before its speaker: a time, possibly with a date, in
// brackets or followed by a hyphen ("[09:01] ", "12.03.2024 09:01 - ", "[12/03/24, 09:01] ").
bool chat_time_prefix(std::string_view prefix) {
  while (!prefix.empty() && (prefix.back() == ' ' || prefix.back() == '\t')) prefix.remove_suffix(1);
  if (prefix.ends_with('-')) prefix.remove_suffix(1);
  while (!prefix.empty() && prefix.back() == ' ') prefix.remove_suffix(1);
  if (prefix.ends_with(']')) prefix.remove_suffix(1);
  // The time itself: H:MM or HH:MM, optionally :SS.
  std::size_t digits = 0;
  bool colon = false;
  for (char ch : prefix) {
    if (ch >= '0' && ch <= '9') {
      ++digits;
    } else if (ch == ':') {
      colon = true;
    } else if (ch != '.' && ch != '/' && ch != ',' && ch != ' ' && ch != '[') {
      return false;
    }
  }
  return colon && digits >= 3 && !prefix.empty() && prefix.back() >= '0' && prefix.back() <= '9';
}

// The run is the speaker of a chat line: a time stamp before it on its line, a colon after.
bool chat_speaker(const Words& words, std::size_t first, std::size_t last) {
  if (!words.gap_after(last).starts_with(':')) return false;
  const auto prefix = line_prefix(words.text(), words[first].start);
  return prefix && chat_time_prefix(*prefix);
}

bool cue_after(const Words& words, std::size_t last) {
  if (last + 1 >= words.size() || !is_single_space(words.gap_after(last))) return false;
  return lexicon::is_title_after(words[last + 1].folded);
}

}  // namespace

void find_names(const Words& words, std::vector<Candidate>& out) {
  const std::string_view text = words.text();
  std::vector<Cls> cls(words.size(), Cls::Stop);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i].capitalised && !words.is_suffix(i)) cls[i] = classify(words, i);
  }
  std::size_t i = 0;
  while (i < words.size()) {
    if (cls[i] == Cls::Stop || words.is_suffix(i)) {
      ++i;
      continue;
    }
    // The run: words i..j.
    std::size_t j = i;
    while (j + 1 < words.size() && j - i < 4 && !words.has_suffix(j)) {
      const std::string_view gap = words.gap_after(j);
      const bool joined = is_single_space(gap) || words.is_elided_name(j + 1) || (cls[j] == Cls::Initial && gap == ". ") ||
                          (gap == ") " && opens_bracket(words.gap_before(j))) ||
                          (opens_bracket(gap) && closes_bracket(words.gap_after(j + 1)));
      if (!joined || cls[j + 1] == Cls::Stop || words.is_suffix(j + 1)) break;
      ++j;
    }
    const std::size_t next = j + 1;
    // Trailing initials are not part of the name, nor a place that begins an institution
    // ("Selin Aydemir İstanbul Barosu"); a surname that is also a district is ("Elif Nur
    // KARATAŞ").
    while (j > i && (cls[j] == Cls::Initial ||
                     (cls[j] == Cls::Place && j + 1 < words.size() && cls[j + 1] == Cls::Stop &&
                      words[j + 1].capitalised && is_single_space(words.gap_after(j))))) {
      --j;
    }
    // How sure the run i..j is a name; 0 when it is none.
    const auto judge = [&](std::size_t from) -> std::uint8_t {
      std::size_t given = 0;
      std::size_t foreign = 0;
      std::size_t common_given = 0;
      std::size_t common = 0;
      std::size_t other = 0;
      std::size_t proper = 0;
      std::size_t count = 0;
      for (std::size_t k = from; k <= j; ++k) {
        if (cls[k] == Cls::Initial) continue;
        ++count;
        given += cls[k] == Cls::Given ? 1u : 0u;
        foreign += cls[k] == Cls::Foreign ? 1u : 0u;
        common_given += cls[k] == Cls::CommonGiven ? 1u : 0u;
        other += cls[k] == Cls::Other ? 1u : 0u;
        proper += cls[k] == Cls::Proper ? 1u : 0u;
        common += (cls[k] == Cls::Common || cls[k] == Cls::Proper || cls[k] == Cls::Place) ? 1u : 0u;
      }
      if (count == 0) return 0;
      const bool cue = cue_before(words, from) || cue_after(words, j) || chat_speaker(words, from, j);
      if (cue && given + foreign + common_given + other + proper > 0) return confidence::kNameInContext;
      // A foreign given name counts as one only beside no common word: "Grant Agreement",
      // "May Contain" are none.
      if (count >= 2 && (given > 0 || common == 0)) return confidence::kNameRun;
      if (count == 1 && given == 1 && !lexicon::is_exact_common_word(words[from].folded)) return confidence::kSingleName;
      return 0;
    };
    std::uint8_t conf = judge(i);
    // A common word before a name is none of it ("Danışman Su Ertem").
    while (conf == 0 && i + 1 < j && cls[i] == Cls::Common) conf = judge(++i);
    if (conf != 0) {
      std::size_t end = words[j].end;
      if (end < text.size() && text[end] == ')' && opens_bracket(words.gap_before(j))) ++end;
      out.push_back({words[i].start, end, conf, EntityKind::Kisi});
    }
    i = next;
  }
}

namespace {

// Initials at word i: two or three capital letters each followed by a full stop ("A.O.",
// "M.Ç."); the index of the last letter, or `i` when none.
std::size_t initials_end(const Words& words, std::size_t i) {
  const auto letter = [&](std::size_t k) {
    return k < words.size() && words[k].letters && words[k].chars == 1 && words[k].capitalised &&
           words.gap_after(k).starts_with(".");
  };
  if (!letter(i) || (i > 0 && words.gap_before(i).ends_with("."))) return i;
  std::size_t last = i;
  while (last + 1 < words.size() && last - i < 2 && words.gap_after(last) == "." && letter(last + 1)) ++last;
  if (last == i) return i;
  // "A.O.B" or "A.O.5" goes on: no initials.
  const std::size_t after = words[last].end + 1;
  if (after < words.text().size() && std::isalnum(static_cast<unsigned char>(words.text()[after])) != 0) return i;
  return last;
}

// Abbreviations written like initials: the state's, companies', countries', eras'.
bool is_abbreviation(std::string_view initials) {
  static constexpr std::string_view kAbbreviations[] = {
      "t.c.", "a.ş.", "t.a.ş.", "t.a.o.", "s.s.", "k.k.", "b.v.", "s.a.", "a.b.d.", "m.ö.", "m.s.",
      "t.b.m.m.", "k.h.", "ö.s.", "u.s.", "e.u.", "t.ş.", "a.g.", "n.v.", "ı.ö.", "h.m.k.", "t.m.k.", "t.c.k."};
  for (std::string_view a : kAbbreviations) {
    if (initials == a) return true;
  }
  return false;
}

}  // namespace

// Initials standing for a person ("A.O.", "M.Ç."), as statements about children and
// witnesses write them: after a title or role ("oğlu A.O.", "MAĞDUR ÇOCUK : A.O."), after
// initials already found and "ve" ("M.Ç. ve E.K."), and then wherever the same initials
// stand again ("A.O.'yu"). Abbreviations ("T.C.", "A.Ş.") never.
void find_initials(const Words& words, std::vector<Candidate>& out) {
  const std::string_view text = words.text();
  struct Found {
    std::size_t first, last;
    std::string key;
  };
  std::vector<Found> all;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::size_t last = initials_end(words, i);
    if (last == i) continue;
    std::string key = tr_lower(text.substr(words[i].start, words[last].end + 1 - words[i].start));
    if (!is_abbreviation(key)) all.push_back({i, last, std::move(key)});
    i = last;
  }
  std::vector<std::string> people;
  const auto is_person = [&](const std::string& key) { return std::ranges::find(people, key) != people.end(); };
  for (std::size_t n = 0; n < all.size(); ++n) {
    const Found& f = all[n];
    bool person = cue_before(words, f.first);
    if (!person && f.first > 0 && is_single_space(words.gap_before(f.first))) {
      const std::string_view before = words[f.first - 1].folded;
      person = before.starts_with("arkadaş") || before.starts_with("çocuk");
      // "M.Ç. ve E.K.": after initials found and "ve".
      person |= before == "ve" && n > 0 && all[n - 1].last + 2 == f.first && is_person(all[n - 1].key);
    }
    if (person && !is_person(f.key)) people.push_back(f.key);
  }
  for (const Found& f : all) {
    if (is_person(f.key)) out.push_back({words[f.first].start, words[f.last].end + 1, confidence::kNameInContext, EntityKind::Kisi});
  }
}

}  // namespace orvane::rules
