// Whole postal addresses. An address is found from an anchor (a neighbourhood, street or
// boulevard keyword, or a block, site or apartment word) and grows over one line: back
// over the capitalised words and numbers that name it ("Gazi Osman Paşa", "1453.",
// "Ataköy 7-8-9-10. Kısım"), forward over further streets, numbers, "No:", "Kat", "D:",
// blocks, the postcode and "Kadıköy/İstanbul". It never crosses a line break, a table
// column, a bracket or a comma (but for "Osmangazi ilçesi, " written before it); trailing capitalised words that are not a district or
// province of the gazetteer are left out. A lone "X Mahallesi" with nothing after it is no
// address (a land-registry description names the neighbourhood alone).
#include <algorithm>
#include <string>

#include "masking/lexicon.h"
#include "masking/rules.h"

namespace orvane::rules {

namespace {

enum class Part { Other, Key, Anchor, Component, Number, Name, Place };

constexpr std::string_view kKeys[] = {
    "mah", "mahallesi", "mh", "mahalle", "cad", "caddesi", "cd", "cadde", "sok", "sokak",
    "sokağı", "sk", "bulvarı", "blv", "bulv", "bulvar", "asfaltı", "yolu",
    // Villages: "Yeşilyurt Köyü Çamlık Mevkii Küme Evleri No: 12".
    "köyü", "mevkii", "mevki",
};
constexpr std::string_view kAnchors[] = {"blok", "sitesi", "apt", "apartmanı", "apartman", "evler", "evleri"};
constexpr std::string_view kComponents[] = {"no", "kat", "daire", "han", "pasajı", "plaza", "kısım",
                                            "ofis", "kule", "iş", "merkezi", "küme"};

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
  // "No: 46/B": a door's letter after its number.
  if (w.chars == 1 && i > 0 && words[i - 1].numeric && words.gap_before(i) == "/") return Part::Number;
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

// A capitalised word of a city's or country's name: any capitalised word of letters.
bool name_word(const Word& w) { return w.letters && w.capitalised; }

// A postcode: four or five digits ("34394", "8002"), a Swedish "411 38", a British
// "LS2 7QT" or "SW1A 1AA", a US state and ZIP ("WA 98101"). The index after it, or `i`.
std::size_t postcode_end(const Words& words, std::size_t i) {
  const auto digits = [&](std::size_t k, std::size_t low, std::size_t high) {
    return k < words.size() && words[k].numeric && words[k].chars >= low && words[k].chars <= high;
  };
  const auto spaced = [&](std::size_t k) { return k + 1 < words.size() && is_single_space(words.gap_after(k)); };
  if (digits(i, 3, 3) && spaced(i) && digits(i + 1, 2, 2)) return i + 2;
  if (digits(i, 4, 5)) return i + 1;
  const auto upper_mixed = [&](std::size_t k) {
    return k < words.size() && words[k].all_caps && words[k].chars >= 2 && words[k].chars <= 4;
  };
  if (upper_mixed(i) && words[i].letters && words[i].chars == 2 && spaced(i) && digits(i + 1, 5, 5)) return i + 2;
  if (upper_mixed(i) && !words[i].letters && spaced(i) && (upper_mixed(i + 1) || words[i + 1].chars == 3)) {
    return i + 2;  // British: outward and inward codes, each of letters and digits
  }
  return i;
}

// The index after a country's name of one or two words at `i`, or `i`.
std::size_t country_end(const Words& words, std::size_t i) {
  if (i >= words.size() || !name_word(words[i])) return i;
  if (i + 1 < words.size() && is_single_space(words.gap_after(i)) && name_word(words[i + 1])) {
    std::string two(words[i].folded);
    two += ' ';
    two += words[i + 1].folded;
    if (lexicon::is_country(two)) return i + 2;
  }
  return lexicon::is_country(words[i].folded) ? i + 1 : i;
}

// What follows a street and its number, each part after a comma: "Suite 410", the postcode
// and town ("16140 Nilüfer/Bursa", "Leeds LS2 7QT", "Seattle, WA 98101"), the country.
// The index of the address's last word.
std::size_t address_tail(const Words& words, std::size_t last) {
  static constexpr std::string_view kUnits[] = {"suite", "unit", "floor", "apt", "kat", "daire", "no"};
  while (last + 1 < words.size() && words.gap_after(last) == ", ") {
    std::size_t k = last + 1;
    if (const std::size_t c = country_end(words, k); c > k) {
      last = c - 1;
      continue;
    }
    if (one_of(words[k].folded, kUnits) && k + 1 < words.size() && words[k + 1].numeric &&
        joins(words.gap_after(k))) {
      last = k + 1;
      continue;
    }
    // The postcode, before the town or after it.
    std::size_t after = postcode_end(words, k);
    std::size_t town = after;
    while (town < words.size() && name_word(words[town]) && town - after < 3 &&
           (town == after ? (after == k || is_single_space(words.gap_before(town)))
                          : (is_single_space(words.gap_before(town)) || words.gap_before(town) == "/"))) {
      ++town;
    }
    if (town == after && after == k) break;  // neither postcode nor town
    std::size_t end = town;
    if (after == k && town < words.size() && is_single_space(words.gap_before(town))) {
      end = std::max(end, postcode_end(words, town));  // "Leeds LS2 7QT"
    }
    // A town alone must be followed by more of the address, or be a place we know.
    if (after == k && end == town) {
      const bool known = lexicon::is_place(words[k].folded);
      const bool more = town < words.size() && words.gap_before(town) == ", " &&
                        (postcode_end(words, town) > town || country_end(words, town) > town);
      if (!known && !more) break;
    }
    last = end - 1;
  }
  return last;
}

// Street names of other countries: German and Swedish compounds ("Hauptstraße",
// "Storgatan"), and English street words after the street's name ("Carlow Street").
bool foreign_street(const Word& w) {
  static constexpr std::string_view kCompoundEnds[] = {"straße", "strasse", "str", "weg", "ring", "allee",
                                                       "platz", "gasse", "damm", "gatan", "vägen", "gränd"};
  static constexpr std::string_view kStreetWords[] = {"street", "road", "avenue", "ave", "way", "lane",
                                                      "boulevard", "blvd", "drive", "yard", "square", "rue"};
  if (!w.letters || !w.capitalised) return false;
  for (std::string_view end : kCompoundEnds) {
    if (w.folded.size() > end.size() + 2 && w.folded.ends_with(end)) return true;
  }
  return one_of(w.folded, kStreetWords);
}

}  // namespace

// Addresses of other countries: "Hauptstraße 5, 10115 Berlin, Deutschland", "Storgatan 14,
// 411 38 Göteborg, Sweden", "22 Carlow Street, Leeds LS2 7QT, United Kingdom", "1450
// Alaskan Way, Suite 410, Seattle, WA 98101, USA". The street with its house number, then
// the parts after commas as `address_tail` reads them; a street with nothing after it is
// no address.
void find_foreign_addresses(const Words& words, std::vector<Candidate>& out) {
  std::size_t covered_until = 0;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i < covered_until || !foreign_street(words[i])) continue;
    std::size_t first = i;
    std::size_t last = i;
    if (i + 1 < words.size() && is_single_space(words.gap_after(i)) && words[i + 1].numeric) {
      last = i + 1;  // "Storgatan 14"
    } else {
      // "22 Carlow Street", "1450 Alaskan Way": the street's name, one to three capitalised
      // words, after the house number.
      std::size_t k = i;
      while (k > covered_until && i - k < 3 && name_word(words[k - 1]) && is_single_space(words.gap_after(k - 1))) --k;
      if (k == i || k == 0 || !words[k - 1].numeric || !is_single_space(words.gap_after(k - 1))) continue;
      first = k - 1;
    }
    const std::size_t tail = address_tail(words, last);
    if (tail == last) continue;
    out.push_back({words[first].start, words[tail].end, confidence::kAddress, EntityKind::Adres});
    covered_until = tail + 1;
  }
}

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
    // "... Mevkii 112 ada 4 parsel": a land registry's parcel, described by the place it lies
    // in, is no one's address; its numbers are no door's.
    if (last + 1 < words.size() && part_of(words, last) == Part::Number) {
      const std::string_view next = words[last + 1].folded;
      if (next == "ada" || next.starts_with("parsel") || next == "pafta") {
        covered_until = last + 2;
        continue;
      }
    }
    std::size_t anchors = 0;
    bool numbered = false;
    for (std::size_t k = first; k <= last; ++k) {
      const Part p = part_of(words, k);
      anchors += (p == Part::Key || p == Part::Anchor) ? 1 : 0;
      numbered |= k > i && (p == Part::Number || p == Part::Component);
    }
    if (anchors < 2 && !numbered) continue;
    last = address_tail(words, last);
    std::size_t end = words[last].end;
    if (abbreviation(words[last]) && end < text.size() && text[end] == '.') ++end;
    out.push_back({words[first].start, end, confidence::kAddress, EntityKind::Adres});
    covered_until = last + 1;
  }
}

}  // namespace orvane::rules
