#include "masking/turkish.h"

#include <unicode/uchar.h>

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
    const Char c = decode(text, pos);
    if (c.code == kInvalid) return false;
    pos += c.length;
  }
  return true;
}

}  // namespace utf8

bool is_white_space(char32_t code) {
  if (code < 0x80) return code == ' ' || (code >= 0x09 && code <= 0x0D);
  if (code == utf8::kInvalid) return false;
  return u_isUWhiteSpace(static_cast<UChar32>(code)) != 0;
}

bool is_alphanumeric(char32_t code) {
  if (code < 0x80) {
    return (code >= '0' && code <= '9') || (code >= 'a' && code <= 'z') ||
           (code >= 'A' && code <= 'Z');
  }
  if (code == utf8::kInvalid) return false;
  const auto c = static_cast<UChar32>(code);
  if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(c);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

void append_folded(std::string& out, std::string_view text, utf8::Char c, std::size_t pos) {
  if (c.code < 0x80) {
    if (c.code == 'I') {
      out += "\xC4\xB1";  // ı
    } else if (c.code >= 'A' && c.code <= 'Z') {
      out.push_back(static_cast<char>(c.code + ('a' - 'A')));
    } else {
      out.push_back(static_cast<char>(c.code));
    }
    return;
  }
  if (c.code == utf8::kInvalid) {
    out.push_back(text[pos]);
    return;
  }
  if (c.code == 0x130) {  // İ
    out.push_back('i');
    return;
  }
  // The default simple lowercase mapping equals the full one for every code point but
  // U+0130 when no context or language rules apply.
  utf8::append(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c.code))));
}

std::string tr_lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const utf8::Char c = utf8::decode(text, pos);
    append_folded(out, text, c, pos);
    pos += c.length;
  }
  return out;
}

std::string fold_key(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pending_space = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const utf8::Char c = utf8::decode(text, pos);
    if (is_white_space(c.code)) {
      pending_space = !out.empty();
    } else {
      if (pending_space) out.push_back(' ');
      pending_space = false;
      append_folded(out, text, c, pos);
    }
    pos += c.length;
  }
  return out;
}

std::optional<std::vector<std::uint32_t>> digits(std::string_view text) {
  std::vector<std::uint32_t> values;
  values.reserve(text.size());
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    values.push_back(static_cast<std::uint32_t>(ch - '0'));
  }
  return values;
}

bool is_valid_tckn(std::string_view text) {
  const auto d = digits(text);
  if (!d || d->size() != 11) return false;
  const auto& v = *d;
  if (v[0] == 0) return false;
  const std::uint32_t odd = v[0] + v[2] + v[4] + v[6] + v[8];
  const std::uint32_t even = v[1] + v[3] + v[5] + v[7];
  // 7 * odd - even lies in [-36, 315]; 100 keeps it non-negative.
  if (v[9] != (7 * odd + 100 - even) % 10) return false;
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < 10; ++i) sum += v[i];
  return v[10] == sum % 10;
}

bool is_valid_vkn(std::string_view text) {
  const auto d = digits(text);
  if (!d || d->size() != 10) return false;
  const auto& v = *d;
  std::uint32_t s = 0;
  for (std::uint32_t i = 1; i <= 9; ++i) {
    const std::uint32_t t = (v[i - 1] + 10 - i) % 10;
    std::uint32_t p = (t * (1u << (10 - i))) % 9;
    if (t != 0 && p == 0) p = 9;
    s += p;
  }
  return v[9] == (10 - s % 10) % 10;
}

bool is_valid_tr_iban(std::string_view text) {
  if (text.empty()) return false;
  std::string compact;
  compact.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const utf8::Char c = utf8::decode(text, pos);
    if (!is_white_space(c.code)) compact.append(text.substr(pos, c.length));
    pos += c.length;
  }
  if (compact.size() != 26) return false;
  for (char ch : compact) {
    const bool ok = (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
    if (!ok) return false;
  }
  if (compact[0] != 'T' || compact[1] != 'R') return false;
  const std::string rearranged = compact.substr(4) + compact.substr(0, 4);
  std::uint32_t r = 0;
  for (char ch : rearranged) {
    if (ch >= '0' && ch <= '9') {
      r = (r * 10 + static_cast<std::uint32_t>(ch - '0')) % 97;
    } else {
      // A lowercase letter is valued like its capital.
      const char upper = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
      r = (r * 100 + static_cast<std::uint32_t>(upper - 'A' + 10)) % 97;
    }
  }
  return r == 1;
}

}  // namespace orvane
