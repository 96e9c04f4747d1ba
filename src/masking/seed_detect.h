// The first detector ("seed"): the dictionary plus ten fixed regular-expression rules
// (identifiers confirmed by checksums, contact data, case numbers, companies, addresses,
// titled names and capitalised runs split at a stopword list). It stays reachable,
// byte for byte, as `orvane mask --detector seed` and for comparison in the benchmarks.
// It keeps no mutable state; compiled patterns are built once per process and shared.
#pragma once

#include <string_view>
#include <vector>

#include "masking/candidate.h"
#include "masking/dictionary.h"

namespace orvane {

std::vector<Candidate> detect_seed(std::string_view text, const std::vector<DictEntry>& dictionary,
                                   const KindSet& enabled);
// The same with a prepared dictionary (reused across calls).
std::vector<Candidate> detect_seed(std::string_view text, const DictionaryMatcher& dictionary,
                                   const KindSet& enabled);

// True when the folded word is a stopword stem, or begins with a stem of five or more
// characters.
bool is_stopword(std::string_view folded_word);

}  // namespace orvane
