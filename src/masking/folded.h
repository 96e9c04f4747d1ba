// FoldedText: a Turkish-folded copy of a text with a map back to the text as written, so
// that folded needles can be found case- and whitespace-insensitively and every hit
// reported as a span of the original.
//
// A unit is one non-whitespace character, or one maximal run of whitespace (folded to a
// single space). The offset map holds one entry per unit; folded starts strictly
// increase, input spans tile the input. All offsets are byte offsets on character
// boundaries. A FoldedText borrows its input: it must not outlive it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct OffsetMapEntry {
  std::size_t folded_start;
  std::size_t input_start;
  std::size_t input_end;
  friend bool operator==(const OffsetMapEntry&, const OffsetMapEntry&) = default;
};

// A half-open byte range [start, end) of a text.
struct Span {
  std::size_t start;
  std::size_t end;
  friend bool operator==(const Span&, const Span&) = default;
};

enum class BoundarySide { Before, After };

class FoldedText {
 public:
  explicit FoldedText(std::string_view input);

  const std::string& folded() const { return folded_; }
  const std::vector<OffsetMapEntry>& offset_map() const { return map_; }
  std::string_view input() const { return input_; }

  // Every whole-word occurrence of a folded needle, as spans of the input, in increasing
  // order of start (they may overlap). Occurrences are searched overlapping: the search
  // resumes one character after the start of the previous one.
  std::vector<Span> find_all(std::string_view needle) const;

  // The input span of a folded occurrence [folded_start, folded_start + length), when it
  // begins exactly at a unit and passes the whole-word test; used by `find_all` and by
  // searches of many needles at once.
  bool span_of_occurrence(std::size_t folded_start, std::size_t length, Span& out) const;

  // Before: true at 0, else when the character ending at `pos` is not alphanumeric.
  // After: true at the text's end, else when the character starting at `pos` is not.
  static bool is_boundary_at(std::string_view text, std::size_t pos, BoundarySide side);

 private:
  std::string folded_;
  std::vector<OffsetMapEntry> map_;
  std::string_view input_;
};

}  // namespace orvane
