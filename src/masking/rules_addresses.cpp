// Whole postal addresses. An address is found from an anchor (a neighbourhood, street or
// boulevard keyword, or a block, site or apartment word) and grows over one line: back
// over the capitalised words and numbers that name it ("Gazi Osman Paşa", "1453.",
// "Ataköy 7-8-9-10. Kısım"), forward over further streets, numbers, "No:", "Kat", "D:",
// blocks, the postcode and "Kadıköy/İstanbul". It never crosses a line break, a table
// column, a bracket or a comma (but for "Osmangazi ilçesi, " written before it); trailing capitalised words that are not a district or
// province of the gazetteer are left out. A lone "X Mahallesi" with nothing after it is no
// address (a land-registry description names the neighbourhood alone).
#include "masking/lexicon.h"
#include "masking/rules.h"

namespace orvane::rules {

namespace {

enum class Part { Other, Key, Anchor, Component, Number, Name, Place };

constexpr std::string_view kKeys[] = {
    "mah", "mahallesi", "mh", "mahalle", "cad", "caddesi", "cd", "cadde", "sok", "sokak",
    "sokağı", "sk", "bulvarı", "blv", "bulv", "bulvar", "asfaltı", "yolu",
};
constexpr std::string_view kAnchors[] = {"blok", "sitesi", "apt", "apartmanı", "apartman", "evler"};
constexpr std::string_view kComponents[] = {"no", "kat", "daire", "han", "pasajı", "plaza", "kısım",
                                            "ofis", "kule", "iş", "merkezi", "köyü", "küme"};

template <std::size_t N>
bool one_of(std::string_view word, const std::string_view (&list)[N]) {
  for (std::string_view w : list) {
    if (w == word) return true;
  }
  return false;
}

// "K: 3", "D:7", "D. 3": a single letter followed by a colon or full stop.
bool short_component(const Words& words, std::size_t i) {
  const Word& w = words[i];
  if (w.folded != "k" && w.folded != "d") return false;
  const std::string_view gap = words.gap_after(i);
  return !gap.empty() && (gap[0] == ':' || gap[0] == '.');
}

Part part_of(const Words& words, std::size_t i) {
  const Word& w = words[i];
  if (!w.letters) {
    // "12", "9A", "34746": numbers, possibly with a letter.
    const char first = words.text()[w.start];
    return first >= '0' && first <= '9' ? Part::Number : Part::Other;
  }
  if (!w.capitalised) return Part::Other;
  if (one_of(w.folded, kKeys)) {
    // "Yolu" and "Asfaltı" name streets only with a house number; decided by validity.
    return Part::Key;
  }
  if (one_of(w.folded, kAnchors)) return Part::Anchor;
  if (one_of(w.folded, kComponents) || short_component(words, i)) return Part::Component;
  if (lexicon::is_place(w.folded)) return Part::Place;
  return Part::Name;
}

// What `part_of` says of a word that may start an address's search (Key or Anchor), and
// Other for every other word: the scan asks it of every word, most of them no
// capitalised keyword.
Part anchor_at(const Words& words, std::size_t i) {
  const Word& w = words[i];
  if (!w.letters || !w.capitalised) return Part::Other;
  if (one_of(w.folded, kKeys)) return Part::Key;
  if (one_of(w.folded, kAnchors)) return Part::Anchor;
  return Part::Other;
}

// Separators inside an address: a space, a full stop or colon (with or without a space),
// a slash or a hyphen.
bool joins(std::string_view gap) {
  static constexpr std::string_view kJoins[] = {" ", "\xC2\xA0", ". ", ".", ": ", ":", "/", " / ", "-"};
  for (std::string_view j : kJoins) {
    if (gap == j) return true;
  }
  return false;
}

// Words that end an address read backwards: roles and titles ("Borçlunun", "Sayın").
bool stops_backwards(const Word& w) {
  static constexpr std::string_view kStems[] = {"borçlu", "alacaklı", "davalı", "davacı", "müvekkil",
                                                "muhatap", "adres", "ikamet", "tespit", "kiralanan"};
  for (std::string_view stem : kStems) {
    if (w.folded.starts_with(stem)) return true;
  }
  const lexicon::Listed listed = lexicon::listed(w.folded);
  return listed.title || listed.role;
}

bool abbreviation(const Word& w) {
  return w.folded == "mah" || w.folded == "cad" || w.folded == "sok" || w.folded == "apt" ||
         w.folded == "blv" || w.folded == "bulv" || w.folded == "mh" || w.folded == "cd" ||
         w.folded == "sk" || w.folded == "no" || w.folded == "d" || w.folded == "k";
}

// Words a..b-1 spell a neighbourhood of the gazetteer ("Mimar Sinan", whose first word is
// also a title).
bool neighbourhood_name(const Words& words, std::size_t a, std::size_t b) {
  std::string name;
  for (std::size_t k = a; k < b; ++k) {
    if (k > a) name += ' ';
    name += words[k].folded;
  }
  return lexicon::is_neighbourhood(name);
}

// "Osmangazi ilçesi, Hamitler Mah. ...", "Bursa ili Osmangazi ilçesi, ...": the district
// (and province) written before the neighbourhood belong to the address. The index of
// the address's first word.
std::size_t district_before(const Words& words, std::size_t first) {
  if (first < 2 || words.gap_before(first) != ", ") return first;
  if (words[first - 1].folded != "ilçesi" || !is_single_space(words.gap_before(first - 1)) ||
      part_of(words, first - 2) != Part::Place) {
    return first;
  }
  first -= 2;
  if (first >= 2 && words[first - 1].folded == "ili" && is_single_space(words.gap_before(first)) &&
      is_single_space(words.gap_before(first - 1)) && part_of(words, first - 2) == Part::Place) {
    first -= 2;
  }
  return first;
}

}  // namespace

void find_addresses(const Words& words, std::vector<Candidate>& out) {
  const std::string_view text = words.text();
  std::size_t covered_until = 0;  // words before this index belong to a found address
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i < covered_until) continue;
    const Part anchor = anchor_at(words, i);
    if (anchor != Part::Key && anchor != Part::Anchor) continue;
    // Back over the name of the first street or neighbourhood.
    std::size_t first = i;
    while (first > covered_until && i - first < 6) {
      const std::size_t left = first - 1;
      if (!joins(words.gap_after(left)) || words.has_suffix(left)) break;
      const Part p = part_of(words, left);
      if (p != Part::Name && p != Part::Number && p != Part::Place && p != Part::Component) break;
      // A colon after a word is a label's ("Tebligat: Caferağa Mah."), never inside a
      // street's or neighbourhood's name; only "No:", "K:" and numbers take one.
      if ((p == Part::Name || p == Part::Place) && words.gap_after(left).starts_with(':')) break;
      if (stops_backwards(words[left])) {
        // A title that begins a neighbourhood's name begins the address too.
        if (neighbourhood_name(words, left, i)) first = left;
        break;
      }
      first = left;
    }
    if (first == i) continue;
    first = district_before(words, first);
    // Forward over the rest of the address.
    std::size_t last = i;
    while (last + 1 < words.size() && !words.has_suffix(last) && joins(words.gap_after(last))) {
      if (part_of(words, last + 1) == Part::Other) break;
      ++last;
    }
    // Leave out trailing words that are neither part nor place ("... No: 5 Ahmet").
    while (last > i && part_of(words, last) == Part::Name) --last;
    std::size_t anchors = 0;
    bool numbered = false;
    for (std::size_t k = first; k <= last; ++k) {
      const Part p = part_of(words, k);
      anchors += (p == Part::Key || p == Part::Anchor) ? 1 : 0;
      numbered |= k > i && (p == Part::Number || p == Part::Component);
    }
    if (anchors < 2 && !numbered) continue;
    std::size_t end = words[last].end;
    if (abbreviation(words[last]) && end < text.size() && text[end] == '.') ++end;
    out.push_back({words[first].start, end, confidence::kAddress, EntityKind::Adres});
    covered_until = last + 1;
  }
}

}  // namespace orvane::rules
