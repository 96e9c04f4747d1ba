/*
 * Folds a text for searching and maps what is found back to byte ranges of the input. The
 * constructor writes the folded bytes together with one map entry per unit, a unit being one
 * character or one run of white space. A search runs over the folded bytes, and each occurrence
 * then goes through the map, which must stay sorted by folded start for the binary searches, and
 * through the whole-word test on the original input.
 */
#include "masking/folded.h"

#include <algorithm>

#include "masking/turkish.h"

namespace orvane {

FoldedText::FoldedText(std::string_view input) : input_(input) {
  // A character never folds to more than twice its length (`I`, one byte, gives `ı`, two
  // bytes; every other fold is at most as long, or half as long again), so the buffers are
  // sized once and trimmed at the end.
  folded_.resize(2 * input.size());
  map_.reserve(input.size());
  char* out = folded_.data();
  std::size_t length = 0;
  std::size_t pos = 0;
  const auto is_ascii_space = [](unsigned char b) { return b == ' ' || (b >= 0x09 && b <= 0x0D); };
  while (pos < input.size()) {
    const std::size_t start = pos;
    const auto byte = static_cast<unsigned char>(input[pos]);
    if (byte < 0x80 && !is_ascii_space(byte)) {
      // The common case: one ASCII character.
      if (byte == 'I') {
        out[length++] = '\xC4';
        out[length++] = '\xB1';
        // `length` has already passed both bytes, so the unit starts two back. "Is" gives the
        // units (0, 0, 1) and (2, 1, 2): folded start, input start, input end.
        map_.push_back({length - 2, start, start + 1});
      } else {
        out[length] = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
        map_.push_back({length++, start, start + 1});
      }
      ++pos;
      continue;
    }
    const utf8::Char c = utf8::decode(input, pos);
    const std::size_t folded_start = length;
    // A run of white space becomes one space and one unit, so differently spaced texts match. In
    // "a", three spaces, "b", the unit is (1, 1, 4).
    if (is_white_space(c.code)) {
      pos += c.length;
      while (pos < input.size()) {
        const utf8::Char next = utf8::decode(input, pos);
        if (!is_white_space(next.code)) break;
        pos += next.length;
      }
      out[length++] = ' ';
    } else {
      std::string one;
      append_folded(one, input, c, pos);
      for (char ch : one) out[length++] = ch;
      pos += c.length;
    }
    map_.push_back({folded_start, start, pos});
  }
  folded_.resize(length);
}

bool FoldedText::span_of_occurrence(std::size_t folded_start, std::size_t length,
                                    Span& out) const {
  const auto by_folded = [](const OffsetMapEntry& e, std::size_t value) {
    return e.folded_start < value;
  };
  const auto first = std::lower_bound(map_.begin(), map_.end(), folded_start, by_folded);
  // An occurrence that begins inside the fold of one character is no hit.
  if (first == map_.end() || first->folded_start != folded_start) return false;
  const std::size_t folded_end = folded_start + length;
  const auto after = std::lower_bound(first, map_.end(), folded_end, by_folded);
  // `after` is the first unit starting at or past the end, so the one before it holds the last
  // matched byte. This needs a length of at least 1, which `find_all` ensures by turning away an
  // empty needle.
  const Span span{first->input_start, std::prev(after)->input_end};
  if (!is_boundary_at(input_, span.start, BoundarySide::Before) ||
      !is_boundary_at(input_, span.end, BoundarySide::After)) {
    return false;
  }
  out = span;
  return true;
}

std::vector<Span> FoldedText::find_all(std::string_view needle) const {
  std::vector<Span> spans;
  if (needle.empty()) return spans;
  const std::size_t step = utf8::decode(needle, 0).length;
  std::size_t p = 0;
  while (p < folded_.size()) {
    const std::size_t m = folded_.find(needle, p);
    if (m == std::string::npos) break;
    Span span{};
    if (span_of_occurrence(m, needle.size(), span)) spans.push_back(span);
    // Moving on by one character, not the needle's length, also finds overlapping occurrences, and
    // does so after a rejected one too: "a a" in "a a a" is met at 0 and 2.
    p = m + step;
  }
  return spans;
}

// `Before` looks at the character ending at `pos`, `After` at the one starting there. Either edge
// of the text is a boundary, a position past its end is not. In "Ali'nin" the apostrophe lets a
// span end at 3.
bool FoldedText::is_boundary_at(std::string_view text, std::size_t pos, BoundarySide side) {
  if (side == BoundarySide::Before) {
    if (pos == 0) return true;
    if (pos > text.size()) return false;
    const std::size_t start = utf8::previous_start(text, pos);
    return !is_alphanumeric(utf8::decode(text, start).code);
  }
  if (pos >= text.size()) return pos == text.size();
  return !is_alphanumeric(utf8::decode(text, pos).code);
}

}  // namespace orvane
