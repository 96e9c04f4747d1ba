// A reproducible corpus of Turkish legal text for the masking benchmarks: petitions with
// names, companies, T.C. kimlik numbers (valid and with wrong check digits), IBANs in
// groups, tax numbers, phones, e-mail addresses, street addresses and case numbers.
// The same seed gives the same bytes on every platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "masking/detect.h"

namespace orvane::bench {

// At least `bytes` bytes of petitions (whole petitions; the text is cut after the first
// one that reaches the size).
std::string legal_corpus(std::size_t bytes, std::uint64_t seed = 1);

// `count` distinct person names ("Ad Soyad"), the first of them those the corpus uses
// most, as dictionary entries of kind `Kisi`.
std::vector<DictEntry> name_dictionary(std::size_t count, std::uint64_t seed = 2);

}  // namespace orvane::bench
