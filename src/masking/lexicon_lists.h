// The program's own word lists behind `lexicon` (folded, lowercase).
#pragma once

#include <span>
#include <string_view>

namespace orvane::lexicon::lists {

// Turkish given names.
std::span<const std::string_view> given_names();
// Stems of legal, court, institution and document words; a stem of five or more
// characters also matches every word it begins.
std::span<const std::string_view> legal_terms();
std::span<const std::string_view> titles();
std::span<const std::string_view> roles();
std::span<const std::string_view> titles_after();

}  // namespace orvane::lexicon::lists
