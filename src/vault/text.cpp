/*
 * Scans UTF-8 text one decoded character at a time, so cuts fall between characters as the decoder
 * sees them. `trim` and `split_white_space` both use `white_space_at` as test and step length in
 * one. The returned views point into the caller's text and are valid only as long as it is.
 */
#include "vault/text.h"

#include "core/utf8.h"
#include "masking/turkish.h"

namespace orvane::vault_text {

std::size_t white_space_at(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  const utf8::Char c = utf8::decode(text, pos);
  return is_white_space(c.code) ? c.length : 0;
}

std::string_view trim(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t n = white_space_at(text, begin);
    if (n == 0) break;
    begin += n;
  }
  // Walk forward so that multi-byte white space at the end is recognised.
  std::size_t end = begin;
  // `end` moves only past characters that are not white space, so inner gaps stay: " a b " gives
  // begin 1 and end 4, hence "a b". Text of white space alone gives an empty view.
  std::size_t pos = begin;
  while (pos < text.size()) {
    const std::size_t n = white_space_at(text, pos);
    if (n > 0) {
      pos += n;
    } else {
      pos += utf8::decode(text, pos).length;
      end = pos;
    }
  }
  return text.substr(begin, end - begin);
}

std::string_view first_chars(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  // A text shorter than `count` characters is returned whole.
  for (std::size_t i = 0; i < count && pos < text.size(); ++i) pos += utf8::decode(text, pos).length;
  return text.substr(0, pos);
}

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t pos = 0;
  std::size_t start = 0;
  while (pos < text.size()) {
    const std::size_t n = white_space_at(text, pos);
    if (n > 0) {
      // In a run of white space `start` already equals `pos`, so no empty piece is added.
      if (pos > start) pieces.push_back(text.substr(start, pos - start));
      pos += n;
      start = pos;
    } else {
      pos += utf8::decode(text, pos).length;
    }
  }
  // The last piece has no white space after it to close it.
  if (pos > start) pieces.push_back(text.substr(start, pos - start));
  return pieces;
}

}  // namespace orvane::vault_text
