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

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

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
  std::size_t pos = 0;
  while (pos < text.size()) {
    utf8::Char c = utf8::decode(text, pos);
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
    while (pos < text.size()) {
      c = utf8::decode(text, pos);
      if (!is_word_char(c.code)) break;
      if (is_digit(c.code)) {
        any_digit = true;
      } else if (is_upper(c.code)) {
        any_letter = true;
      } else if (is_alphanumeric(c.code)) {
        any_letter = true;
        any_lower = true;
      }
      ++w.chars;
      pos += c.length;
    }
    w.end = pos;
    w.folded = tr_lower(text.substr(w.start, w.end - w.start));
    w.all_caps = any_letter && !any_lower;
    w.numeric = any_digit && !any_letter;
    w.letters = any_letter && !any_digit;
    words_.push_back(std::move(w));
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
  return gap == "'" || gap == "\xE2\x80\x99";
}

bool Words::has_suffix(std::size_t i) const { return is_apostrophe_at(text_, words_[i].end); }

bool is_single_space(std::string_view gap) { return gap == " " || gap == "\xC2\xA0"; }

bool is_break(std::string_view gap) {
  if (gap.find_first_of("\n\r\t|") != std::string_view::npos) return true;
  return gap.find("  ") != std::string_view::npos;
}

}  // namespace orvane
