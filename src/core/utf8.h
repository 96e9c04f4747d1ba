// The program's one UTF-8 helper: decoding a character, walking and validating text,
// counting characters, and repairing text that leaves the program (answers, error texts,
// file names shown to the user), which must be valid whatever bytes it was made from: a
// file name on disk, a stream cut off mid-character, a library's message.
//
// Only well-formed sequences are characters: no overlong forms, no surrogates, nothing
// above U+10FFFF, no sequence cut short. Anything else is read as single invalid bytes, so
// no byte sequence can make a walk over text stop, loop or read out of bounds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane {

namespace utf8 {

// One decoded character: its code point and its length in bytes (1 to 4). A malformed
// byte decodes as `kInvalid` with length 1.
struct Char {
  char32_t code;
  std::size_t length;
};
inline constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes the character starting at `pos` (pos < text.size()).
Char decode(std::string_view text, std::size_t pos);
// The start of the character that ends at `pos` (0 < pos <= text.size()).
std::size_t previous_start(std::string_view text, std::size_t pos);
// Appends the UTF-8 encoding of a valid code point.
void append(std::string& out, char32_t code);
// True when `pos` is 0, the text length, or the start of a character as `decode` walks.
bool is_char_boundary(std::string_view text, std::size_t pos);
// True when the whole text is well-formed UTF-8.
bool is_valid(std::string_view text);
// The number of characters as `decode` walks: each invalid byte counts as one.
std::size_t count(std::string_view text);
// The length of the text in UTF-16 code units, as a browser page counts string offsets:
// two for a character above U+FFFF, one for any other character and for each invalid byte.
std::size_t utf16_length(std::string_view text);

}  // namespace utf8

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD (one for each maximal
// ill-formed part, as Unicode recommends).
std::string valid_utf8(std::string_view text);

}  // namespace orvane
