// The rules of the current detector, each appending its candidates. They read the text as
// written; the context rules (companies, addresses, names) read it through `Words`.
#pragma once

#include <string_view>
#include <vector>

#include "masking/candidate.h"
#include "masking/words.h"

namespace orvane::rules {

// T.C. kimlik, IBAN, VKN (checksums), e-mail, phone and the matter's case numbers.
void find_identifiers(std::string_view text, const KindSet& enabled, std::vector<Candidate>& out);
// Companies, foundations, associations and cooperatives ending in their legal form.
void find_companies(const Words& words, std::vector<Candidate>& out);
// Whole postal addresses around a street keyword.
void find_addresses(const Words& words, std::vector<Candidate>& out);
// Person names in context.
void find_names(const Words& words, std::vector<Candidate>& out);

}  // namespace orvane::rules
