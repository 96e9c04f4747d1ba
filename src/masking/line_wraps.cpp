#include "masking/line_wraps.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <optional>

#include "core/utf8.h"

namespace orvane {

namespace {

struct LineShape {
  std::size_t chars = 0;
  bool any_lower = false;
  bool any_letter = false;
  bool table = false;  // a tab or a table bar
};

LineShape shape_of(std::string_view line) {
  LineShape shape;
  // Columns aligned with spaces make a table too.
  const std::size_t indent = line.find_first_not_of(' ');
  if (indent != std::string_view::npos && line.find("  ", indent) != std::string_view::npos) shape.table = true;
  for (std::size_t pos = 0; pos < line.size();) {
    ++shape.chars;
    // ASCII, most of the text, without decoding.
    if (const auto byte = static_cast<unsigned char>(line[pos]); byte < 0x80) {
      ++pos;
      if (byte == '\t' || byte == '|') shape.table = true;
      const bool lower = byte >= 'a' && byte <= 'z';
      shape.any_lower |= lower;
      shape.any_letter |= lower || (byte >= 'A' && byte <= 'Z');
      continue;
    }
    const utf8::Char c = utf8::decode(line, pos);
    pos += c.length;
    if (c.code == utf8::kInvalid) continue;
    if (u_isalpha(static_cast<UChar32>(c.code)) != 0) {
      shape.any_letter = true;
      shape.any_lower |= u_isULowercase(static_cast<UChar32>(c.code)) != 0;
    }
  }
  return shape;
}

bool is_running_text(const LineShape& line) {
  return line.chars >= kWrappedLineChars && line.any_lower && !line.table;
}

bool is_heading_or_table(const LineShape& line) { return line.table || (line.any_letter && !line.any_lower); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// "... in two originals.": a sentence ends the line (a full stop after a word of lowercase
// letters, not an abbreviation such as "Ltd." or "Mah.").
bool ends_a_sentence(std::string_view line) {
  const std::size_t last = line.find_last_not_of(" \r");
  if (last == std::string_view::npos || (line[last] != '.' && line[last] != '!' && line[last] != '?')) return false;
  std::size_t letters = 0;
  std::size_t pos = last;
  while (pos > 0) {
    pos = utf8::previous_start(line, pos);
    const utf8::Char c = utf8::decode(line, pos);
    if (c.code == utf8::kInvalid || u_isalpha(static_cast<UChar32>(c.code)) == 0) break;
    if (u_isULowercase(static_cast<UChar32>(c.code)) == 0) return false;
    ++letters;
  }
  return letters >= 2;
}

// "For the Seller: ...", "Davacı: ...": a line of a label and its value.
bool is_labelled(std::string_view line) {
  constexpr std::size_t kLabelReach = 32;
  const std::size_t colon = line.find(": ");
  return colon != std::string_view::npos && colon < kLabelReach;
}

// A line that opens a record of its own: a list item ("- ", "• ", "4- ", "2) ", "3. ") or
// a message of a chat export ("[14.10.2025 09:12] ...").
bool opens_record(std::string_view line) {
  if (line.starts_with('[') || line.starts_with("- ") || line.starts_with("* ") || line.starts_with("\xE2\x80\xA2 ")) {
    return true;
  }
  std::size_t digits = 0;
  while (digits < line.size() && digits < 4 && is_digit(line[digits])) ++digits;
  if (digits == 0 || digits > 3 || digits + 1 >= line.size()) return false;
  const char mark = line[digits];
  return (mark == '-' || mark == ')' || mark == '.') && line[digits + 1] == ' ';
}

}  // namespace

JoinedLines::JoinedLines(std::string_view text) : source_(text) {
  std::size_t newline = text.find('\n');
  if (newline == std::string_view::npos) return;
  // Source bytes already copied into `joined_`.
  std::size_t copied = 0;
  std::size_t line_start = 0;
  // The shape of the line before the line end, when the previous line end needed it.
  std::optional<LineShape> before;
  while (newline != std::string_view::npos) {
    const std::size_t next_start = newline + 1;
    const std::size_t found = text.find('\n', next_start);
    const std::size_t next_end = found == std::string_view::npos ? text.size() : found;
    const std::string_view line_before = text.substr(line_start, newline - line_start);
    const std::string_view line_after = text.substr(next_start, next_end - next_start);
    // The spaces and carriage returns around the line end: one at most goes with it.
    const std::size_t kept = line_before.find_last_not_of(" \r");
    const std::size_t tail = kept == std::string_view::npos ? line_before.size() : line_before.size() - kept - 1;
    const std::size_t lead = line_after.find_first_not_of(' ');
    const bool blank_after = lead == std::string_view::npos || line_after[lead] == '\r';
    std::optional<LineShape> after;
    // The cheap tests first: most line ends of a text fail one of them.
    const bool wraps = [&] {
      if (blank_after || tail + lead > 1 || line_before.size() < kWrappedLineChars) return false;
      if (opens_record(line_after.substr(lead)) || ends_a_sentence(line_before)) return false;
      if (is_labelled(line_before) && is_labelled(line_after)) return false;
      if (!before) before = shape_of(line_before);
      after = shape_of(line_after);
      return is_running_text(*before) && !is_heading_or_table(*after);
    }();
    if (wraps) {
      // The gap from `newline - tail` to `next_start + lead` becomes one space.
      const std::size_t gap_start = newline - tail;
      joined_.append(text.substr(copied, gap_start - copied));
      joined_.push_back(' ');
      if (tail + lead == 1) removed_.push_back(joined_.size());
      copied = next_start + lead;
      changed_ = true;
    }
    line_start = next_start;
    before = after;
    newline = found;
  }
  if (changed_) joined_.append(text.substr(copied));
}

std::size_t JoinedLines::start_in_source(std::size_t offset) const {
  const auto before = std::upper_bound(removed_.begin(), removed_.end(), offset) - removed_.begin();
  return offset + static_cast<std::size_t>(before);
}

std::size_t JoinedLines::end_in_source(std::size_t offset) const {
  const auto before = std::lower_bound(removed_.begin(), removed_.end(), offset) - removed_.begin();
  return offset + static_cast<std::size_t>(before);
}

}  // namespace orvane
