// The BIP-39 English word list, compiled in. The list is sorted, so a word's index can be
// found by binary search.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace orvane::bip39 {

inline constexpr std::size_t kWordCount = 2048;
extern const std::array<std::string_view, kWordCount> kEnglishWords;

}  // namespace orvane::bip39
