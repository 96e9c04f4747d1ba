#include "core/utf8.h"

#include <cstdint>
#include <cstring>

#include "core/json.h"

namespace orvane {

namespace utf8 {

namespace {
bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }
}  // namespace

Char decode(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const std::size_t left = text.size() - pos;
  const unsigned char b0 = byte(0);
  if (b0 < 0x80) return {b0, 1};
  // Well-formed sequences only (no overlong forms, no surrogates, nothing above U+10FFFF);
  // anything else is one invalid byte.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (left >= 2 && is_continuation(byte(1))) {
      return {static_cast<char32_t>(((b0 & 0x1Fu) << 6) | (byte(1) & 0x3Fu)), 2};
    }
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (left >= 3 && is_continuation(byte(1)) && is_continuation(byte(2))) {
      const unsigned char b1 = byte(1);
      const bool ok = (b0 == 0xE0) ? b1 >= 0xA0 : (b0 == 0xED) ? b1 <= 0x9F : true;
      if (ok) {
        return {static_cast<char32_t>(((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) |
                                      (byte(2) & 0x3Fu)),
                3};
      }
    }
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (left >= 4 && is_continuation(byte(1)) && is_continuation(byte(2)) &&
        is_continuation(byte(3))) {
      const unsigned char b1 = byte(1);
      const bool ok = (b0 == 0xF0) ? b1 >= 0x90 : (b0 == 0xF4) ? b1 <= 0x8F : true;
      if (ok) {
        return {static_cast<char32_t>(((b0 & 0x07u) << 18) | ((b1 & 0x3Fu) << 12) |
                                      ((byte(2) & 0x3Fu) << 6) | (byte(3) & 0x3Fu)),
                4};
      }
    }
  }
  return {kInvalid, 1};
}

std::size_t previous_start(std::string_view text, std::size_t pos) {
  // A well-formed character is at most four bytes long; check the candidates from the
  // longest so that a valid character ending at `pos` is preferred over its last byte.
  for (std::size_t len = 4; len >= 2; --len) {
    if (pos < len) continue;
    const std::size_t start = pos - len;
    if (decode(text, start).length == len) return start;
  }
  return pos - 1;
}

void append(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

bool is_char_boundary(std::string_view text, std::size_t pos) {
  if (pos == 0 || pos == text.size()) return true;
  if (pos > text.size()) return false;
  // Walk back to a byte that is certainly a character start (not a continuation byte,
  // or at most three continuation bytes back), then forward.
  std::size_t start = pos;
  for (int i = 0; i < 4 && start > 0; ++i) {
    --start;
    if (!is_continuation(static_cast<unsigned char>(text[start]))) break;
  }
  std::size_t at = start;
  while (at < pos) at += decode(text, at).length;
  return at == pos;
}

bool is_valid(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    // ASCII, most text, eight bytes at a time without decoding (`orvane mask` checks
    // whole files).
    if (std::uint64_t eight = 0; pos + sizeof eight <= text.size()) {
      std::memcpy(&eight, text.data() + pos, sizeof eight);
      if ((eight & 0x8080808080808080u) == 0) {
        pos += sizeof eight;
        continue;
      }
    }
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const Char c = decode(text, pos);
    if (c.code == kInvalid) return false;
    pos += c.length;
  }
  return true;
}

std::size_t count(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < text.size(); ++n) pos += decode(text, pos).length;
  return n;
}

std::size_t utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const Char c = decode(text, pos);
    units += c.length == 4 ? 2 : 1;
    pos += c.length;
  }
  return units;
}

}  // namespace utf8

std::string valid_utf8(std::string_view text) {
  // The JSON writer already knows how to replace ill-formed sequences; reading its
  // output back gives the repaired text.
  return Json::parse(wire_json(Json(std::string(text)))).get<std::string>();
}

}  // namespace orvane
