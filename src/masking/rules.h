// The rules of the current detector, each appending its candidates. They read the text as
// written; the context rules (companies, addresses, names) read it through `Words`.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "masking/candidate.h"
#include "masking/words.h"

namespace orvane::rules {

// T.C. kimlik, IBAN, VKN (checksums), e-mail, phone and the matter's case numbers.
void find_identifiers(std::string_view text, const KindSet& enabled, std::vector<Candidate>& out);
// Companies, foundations, associations and cooperatives ending in their legal form.
void find_companies(const Words& words, std::vector<Candidate>& out);
// Businesses named without a legal form, by their trade ("Demirtaş Market").
void find_trade_names(const Words& words, std::vector<Candidate>& out);
// Whole postal addresses around a street keyword, with the postcode, town and country
// written after them.
void find_addresses(const Words& words, std::vector<Candidate>& out);
// Addresses of other countries around a street and its house number.
void find_foreign_addresses(const Words& words, std::vector<Candidate>& out);
// Person names in context.
void find_names(const Words& words, std::vector<Candidate>& out);
// Initials standing for a person ("A.O.", "M.Ç.") in a person's context.
void find_initials(const Words& words, std::vector<Candidate>& out);
// The lines typed in lower case: no capitalised word but acronyms and a chat line's
// speaker ("[09:12] Su Özdemir: tamam"), as [first, last) ranges of word indices.
using TypedLines = std::vector<std::pair<std::size_t, std::size_t>>;
TypedLines typed_lines(const Words& words);
// Person names typed in lower case, with or without Turkish letters, in those lines.
void find_typed_names(const Words& words, const TypedLines& typed, std::vector<Candidate>& out);
// Addresses typed in lower case, with or without Turkish letters, in those lines.
void find_typed_addresses(const Words& words, const TypedLines& typed, std::vector<Candidate>& out);
// Whether words [first, end) stand where a typed name does: after a title or kin word
// ("dr", "esim"), before "bey", "hanim" or "abi", or as a chat line's speaker (Strong);
// before "ile" or "diye", which follow any noun too (Weak). `skeleton(i)` gives word i's
// `ascii_skeleton`.
enum class TypedCue { None, Weak, Strong };
TypedCue typed_name_cue(const Words& words, std::size_t first, std::size_t end,
                        const std::function<std::string(std::size_t)>& skeleton);

}  // namespace orvane::rules
