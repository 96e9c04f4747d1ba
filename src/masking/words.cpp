#include "masking/words.h"

#include <unicode/uchar.h>

#include "masking/turkish.h"

namespace orvane {

namespace {

bool is_upper(char32_t c) {
  if (c == utf8::kInvalid) return false;
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  return u_isUUppercase(static_cast<UChar32>(c)) != 0;
}

bool is_ascii_alphanumeric(unsigned char b) {
  const unsigned char lower = b | 0x20;
  return (b >= '0' && b <= '9') || (lower >= 'a' && lower <= 'z');
}

// True when `append_folded` writes the character as it is written.
bool folds_to_itself(char32_t c) {
  if (c < 0x80) return c != 'I' && !(c >= 'A' && c <= 'Z');
  if (c == utf8::kInvalid) return true;
  if (c == 0x130) return false;  // İ
  return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))) == c;
}

// Word characters: letters, digits and combining marks (a dotted capital written as I
// plus a combining dot stays one word).
bool is_word_char(char32_t c) {
  if (c == utf8::kInvalid) return false;
  if (is_alphanumeric(c)) return true;
  if (c < 0x300) return false;
  const auto type = u_charType(static_cast<UChar32>(c));
  return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK;
}

}  // namespace

bool is_apostrophe_at(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return false;
  if (text[pos] == '\'') return true;
  return text.substr(pos, 3) == "\xE2\x80\x99";  // ’
}

Words::Words(std::string_view text) : text_(text) {
  // Words and the gaps between them average more than six bytes in running text: one
  // allocation, mostly.
  words_.reserve(text.size() / 6);
  // ASCII, most of legal text, is read byte by byte without decoding; a word is folded
  // into the buffer only when folding changes it.
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto first = static_cast<unsigned char>(text[pos]);
    if (first < 0x80 && !is_ascii_alphanumeric(first)) {
      ++pos;
      continue;
    }
    const utf8::Char c = first < 0x80 ? utf8::Char{first, 1} : utf8::decode(text, pos);
    if (!is_word_char(c.code)) {
      pos += c.length;
      continue;
    }
    Word w;
    w.start = pos;
    w.capitalised = is_upper(c.code);
    bool any_lower = false;
    bool any_letter = false;
    bool any_digit = false;
    bool as_written = true;
    while (pos < text.size()) {
      const auto byte = static_cast<unsigned char>(text[pos]);
      if (byte < 0x80) {
        if (!is_ascii_alphanumeric(byte)) break;
        if (byte <= '9') {
          any_digit = true;
        } else {
          any_letter = true;
          if (byte >= 'a') {
            any_lower = true;
          } else {
            as_written = false;
          }
        }
        if (w.chars != UINT32_MAX) ++w.chars;
        ++pos;
        continue;
      }
      const utf8::Char next = utf8::decode(text, pos);
      if (!is_word_char(next.code)) break;
      if (is_upper(next.code)) {
        any_letter = true;
      } else if (is_alphanumeric(next.code)) {
        any_letter = true;
        any_lower = true;
      }
      as_written = as_written && folds_to_itself(next.code);
      if (w.chars != UINT32_MAX) ++w.chars;
      pos += next.length;
    }
    w.end = pos;
    if (as_written) {
      w.folded = text.substr(w.start, w.end - w.start);
    } else {
      // No character folds to more than twice its length (`I`, one byte, gives `ı`, two),
      // so room for twice the rest of the text, made at the first folded word, keeps the
      // buffer in place and every view into it valid.
      if (folded_.empty()) folded_.reserve(2 * (text.size() - w.start));
      const std::size_t from = folded_.size();
      for (std::size_t at = w.start; at < w.end;) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80 && byte != 'I') {
          folded_.push_back(static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte));
          ++at;
          continue;
        }
        const utf8::Char folded = utf8::decode(text, at);
        append_folded(folded_, text, folded, at);
        at += folded.length;
      }
      w.folded = std::string_view(folded_).substr(from);
    }
    w.all_caps = any_letter && !any_lower;
    w.numeric = any_digit && !any_letter;
    w.letters = any_letter && !any_digit;
    words_.push_back(w);
  }
}

std::string_view Words::gap_after(std::size_t i) const {
  const std::size_t from = words_[i].end;
  const std::size_t to = i + 1 < words_.size() ? words_[i + 1].start : text_.size();
  return text_.substr(from, to - from);
}

std::string_view Words::gap_before(std::size_t i) const {
  const std::size_t from = i > 0 ? words_[i - 1].end : 0;
  return text_.substr(from, words_[i].start - from);
}

bool Words::is_suffix(std::size_t i) const {
  if (i == 0) return false;
  const std::string_view gap = gap_before(i);
  return (gap == "'" || gap == "\xE2\x80\x99") && !is_elided_name(i);
}

bool Words::has_suffix(std::size_t i) const {
  return is_apostrophe_at(text_, words_[i].end) && !(i + 1 < words_.size() && is_elided_name(i + 1));
}

bool Words::is_elided_name(std::size_t i) const {
  if (i == 0) return false;
  const std::string_view gap = gap_before(i);
  const Word& before = words_[i - 1];
  const Word& w = words_[i];
  return (gap == "'" || gap == "\xE2\x80\x99") && before.letters && before.chars == 1 && before.capitalised &&
         w.letters && w.capitalised && !w.all_caps;
}

bool is_single_space(std::string_view gap) { return gap == " " || gap == "\xC2\xA0"; }

bool is_break(std::string_view gap) {
  if (gap.find_first_of("\n\r\t|") != std::string_view::npos) return true;
  return gap.find("  ") != std::string_view::npos;
}

}  // namespace orvane
