// Small text helpers of the vault: white space (the Unicode White_Space property) and
// character counting over UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::vault_text {

// The byte length of the White_Space character at `pos`, or 0 when there is none.
std::size_t white_space_at(std::string_view text, std::size_t pos);
// The text without white space at either end.
std::string_view trim(std::string_view text);
// The first `count` characters (code points) of the text.
std::string_view first_chars(std::string_view text, std::size_t count);
// The pieces between runs of white space, empty pieces dropped.
std::vector<std::string_view> split_white_space(std::string_view text);

}  // namespace orvane::vault_text
