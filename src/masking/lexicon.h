// The word knowledge detection uses to tell names from other capitalised words: the
// gazetteer, the common-word lexicon and proper nouns (compiled-in tables, see
// word_tables.h) and the program's own lists of given names, legal terms, titles and
// role words. Every function takes a folded word (`tr_lower`, no apostrophe suffix).
// The large tables are read-only data in their final form; the program's own lists are
// folded once per process on first use and then shared read-only.
#pragma once

#include <string_view>

namespace orvane::lexicon {

// A Turkish province, district or region ("kadıköy", "istanbul", "anadolu").
bool is_place(std::string_view folded);
// A neighbourhood name of the gazetteer ("caferağa").
bool is_neighbourhood(std::string_view folded);
// A common Turkish word, inflected or not ("kanunu", "tutanağı", "kaya").
bool is_common_word(std::string_view folded);
// A common word exactly as listed, no suffix stripped ("defne", but not "selin").
bool is_exact_common_word(std::string_view folded);
// A month or weekday name.
bool is_calendar_word(std::string_view folded);
// A proper noun of the spelling dictionary that is no place ("acar", "abdullah").
bool is_proper_noun(std::string_view folded);
// A Turkish given name: the program's list ("zeynep", "kasım", "hüseyin") and a packaged
// list's names that are no common word.
bool is_given_name(std::string_view folded);
// A Turkish given name that is also a common word ("elvan", "su", "ay"): a name beside a
// surname only.
bool is_common_given_name(std::string_view folded);
// A given name of the main European languages that is no common word ("james", "malin");
// some are places too ("london"), so one is a name only beside another name word.
bool is_foreign_given_name(std::string_view folded);
// A country's name, one or more folded words ("türkiye", "united kingdom").
bool is_country(std::string_view folded);
// A common English word ("agreement", "dear").
bool is_english_word(std::string_view folded);
// A word of legal, court, institution or document language, a heading word, a Latin
// maxim's word, or the beginning of one ("mahkemenizin", "kanunu", "dilekçesi"): never
// part of a person's name.
bool is_legal_term(std::string_view folded);
// A title written before a name ("av", "sayın", "dr", "prof").
bool is_title(std::string_view folded);
// A word that names a person's role right before the name ("davalı", "tanık", "eşi").
bool is_role(std::string_view folded);
// A word written right after a name ("bey", "hanım", "oğlu").
bool is_title_after(std::string_view folded);

// Words typed in lower case without Turkish letters, asked by their `ascii_skeleton`:
// - a proper noun that no common word or place is typed like ("ozdemir", "erdal");
bool is_typed_name(std::string_view skeleton);
// - a proper noun that a common word is also typed like ("gunes", "kaya");
bool is_typed_proper_common(std::string_view skeleton);
// - a province or district ("cankaya");
bool is_typed_place(std::string_view skeleton);
// - a title, a role or a word written after a name ("av", "avukat", "hanim"): no name;
bool is_typed_title_or_role(std::string_view skeleton);
// - a given name of the program's list ("sukru"), and whether the list's word is also a
//   common word or a month or weekday ("umut", "bahar", "cuma").
struct TypedGivenName {
  bool given = false;
  bool common = false;
};
TypedGivenName typed_given_name(std::string_view skeleton);

// The short lists above that hold a word, from one look-up, for a caller that asks
// several of them about the same word (`given_name`: the program's list only).
struct Listed {
  bool given_name = false;
  bool title = false;
  bool role = false;
  bool title_after = false;
  bool calendar = false;
};
Listed listed(std::string_view folded);

}  // namespace orvane::lexicon
