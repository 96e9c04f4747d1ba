/*
 * Folds UTF-8 text to Turkish lower case, to unaccented skeletons and to comparison keys, and
 * checks the check digits of identity numbers, tax numbers and IBANs. The folding functions walk
 * the text one decoded character at a time and share the character rules of `append_folded`, while
 * the skeleton step works on bytes and expects text that is already folded. The number validators
 * go through `digits`; the IBAN validators first strip spacing into a compact copy and then share
 * one remainder calculation. Nothing is kept between calls.
 */
#include "masking/turkish.h"

#include <unicode/uchar.h>

namespace orvane {

bool is_white_space(char32_t code) {
  if (code < 0x80) return code == ' ' || (code >= 0x09 && code <= 0x0D);
  // The decoder's marker for a malformed byte is no code point, so it is answered before ICU is
  // asked.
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
  // Digits and signs such as ² are not Alphabetic, so the general category has to be asked as
  // well.
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

void append_folded(std::string& out, std::string_view text, utf8::Char c, std::size_t pos) {
  if (c.code < 0x80) {
    if (c.code == 'I') {
      // One byte becomes two here, so folded text can outgrow its source and the callers'
      // `reserve(text.size())` is only a starting size.
      out += "\xC4\xB1";  // ı
    } else if (c.code >= 'A' && c.code <= 'Z') {
      out.push_back(static_cast<char>(c.code + ('a' - 'A')));
    } else {
      out.push_back(static_cast<char>(c.code));
    }
    return;
  }
  if (c.code == utf8::kInvalid) {
    // The marker no longer tells which byte was read, so the byte is taken from `text` at `pos`.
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

std::string ascii_skeleton(std::string_view folded) {
  std::string out;
  out.reserve(folded.size());
  for (std::size_t pos = 0; pos < folded.size(); ++pos) {
    const auto lead = static_cast<unsigned char>(folded[pos]);
    // Lead and second byte are joined into one key: ç is C3 A7, looked up as 0xC3A7. A lead byte
    // at the very end has no partner and is copied as it is. Capitals are not in the table, so Ç
    // would pass through unchanged.
    if ((lead == 0xC3 || lead == 0xC4 || lead == 0xC5) && pos + 1 < folded.size()) {
      char plain = 0;
      switch ((lead << 8) | static_cast<unsigned char>(folded[pos + 1])) {
        case 0xC3A7: plain = 'c'; break;  // ç
        case 0xC49F: plain = 'g'; break;  // ğ
        case 0xC4B1: plain = 'i'; break;  // ı
        case 0xC3B6: plain = 'o'; break;  // ö
        case 0xC59F: plain = 's'; break;  // ş
        case 0xC3BC: plain = 'u'; break;  // ü
        case 0xC3A2: plain = 'a'; break;  // â
        case 0xC3AE: plain = 'i'; break;  // î
        case 0xC3BB: plain = 'u'; break;  // û
        default: break;
      }
      if (plain != 0) {
        out.push_back(plain);
        // Steps over the second byte; the loop's own increment steps over the first.
        ++pos;
        continue;
      }
    }
    out.push_back(folded[pos]);
  }
  return out;
}

// Lowering must come first: "KISI" becomes "kısı" and only then "kisi".
std::string ascii_fold(std::string_view text) { return ascii_skeleton(tr_lower(text)); }

std::string fold_key(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pending_space = false;
  for (std::size_t pos = 0; pos < text.size();) {
    // ASCII, most of a value, without decoding: what `is_white_space` and `append_folded`
    // do for it.
    if (const auto byte = static_cast<unsigned char>(text[pos]); byte < 0x80) {
      ++pos;
      if (byte == ' ' || (byte >= 0x09 && byte <= 0x0D)) {
        // A space is only remembered here and written before the next visible character, so
        // leading and trailing whitespace vanish and a run becomes one space: "  Ali \t Can "
        // gives "ali can".
        pending_space = !out.empty();
        continue;
      }
      if (pending_space) out.push_back(' ');
      pending_space = false;
      // Must stay in step with the ASCII branch of `append_folded`, or keys would no longer match
      // text folded by `tr_lower`.
      if (byte == 'I') {
        out += "\xC4\xB1";  // ı
      } else {
        out.push_back(static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte));
      }
      continue;
    }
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
  // For 10000000146, odd is 2 and even is 0, so the tenth digit must be 114 % 10 = 4; the first
  // ten digits then add up to 6, the eleventh.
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
    // Adding 10 first keeps the unsigned subtraction from wrapping, since i reaches 9.
    const std::uint32_t t = (v[i - 1] + 10 - i) % 10;
    std::uint32_t p = (t * (1u << (10 - i))) % 9;
    // The weights, 512 down to 2, share no factor with 9, so this happens only for t = 9, which
    // counts as 9 instead of 0.
    if (t != 0 && p == 0) p = 9;
    s += p;
  }
  // The outer modulo turns 10 into 0. In 1234567890 every t is 0, so s is 0 and the check digit is
  // 0.
  return v[9] == (10 - s % 10) % 10;
}

namespace {

// ISO 13616: the first four characters moved to the end, letters valued 10 to 35, the
// whole read as a number modulo 97 (1 for a valid IBAN). `compact` is ASCII letters and
// digits; a lowercase letter is valued like its capital.
std::uint32_t iban_remainder(std::string_view compact) {
  const auto value = [](std::uint32_t r, char ch) -> std::uint32_t {
    if (ch >= '0' && ch <= '9') return (r * 10 + static_cast<std::uint32_t>(ch - '0')) % 97;
    const char upper = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
    // A letter stands for two decimal digits, hence the factor 100. Reducing at each character
    // keeps the value below 97, so a number of any length fits in 32 bits.
    return (r * 100 + static_cast<std::uint32_t>(upper - 'A' + 10)) % 97;
  };
  std::uint32_t r = 0;
  // `substr(4)` throws on fewer than four characters, so callers check the length first.
  for (char ch : compact.substr(4)) r = value(r, ch);
  for (char ch : compact.substr(0, 4)) r = value(r, ch);
  return r;
}

}  // namespace

bool is_valid_iban(std::string_view text) {
  std::string compact;
  compact.reserve(text.size());
  for (char ch : text) {
    if (ch == ' ') continue;
    // Lower case is refused here, although `iban_remainder` would accept it.
    const bool ok = (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z');
    if (!ok) return false;
    compact.push_back(ch);
  }
  constexpr std::size_t kShortest = 15;  // Norway
  constexpr std::size_t kLongest = 34;
  if (compact.size() < kShortest || compact.size() > kLongest) return false;
  const auto letter = [](char ch) { return ch >= 'A' && ch <= 'Z'; };
  const auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
  if (!letter(compact[0]) || !letter(compact[1]) || !digit(compact[2]) || !digit(compact[3])) return false;
  return iban_remainder(compact) == 1;
}

bool is_valid_tr_iban(std::string_view text) {
  if (text.empty()) return false;
  std::string compact;
  compact.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const utf8::Char c = utf8::decode(text, pos);
    // Whitespace of any script is dropped as a whole character; other non-ASCII bytes stay and
    // fail the check below.
    if (!is_white_space(c.code)) compact.append(text.substr(pos, c.length));
    pos += c.length;
  }
  if (compact.size() != 26) return false;
  for (char ch : compact) {
    const bool ok = (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
    if (!ok) return false;
  }
  // The country code must be in capitals even though later letters may be lower case.
  if (compact[0] != 'T' || compact[1] != 'R') return false;
  return iban_remainder(compact) == 1;
}

}  // namespace orvane
