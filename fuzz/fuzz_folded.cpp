// FoldedText over arbitrary bytes: the offset map's invariants and the spans of find_all.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_common.h"
#include "masking/folded.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = bytes.find('\0');
  const std::string_view text = bytes.substr(0, split);
  // The needle is folded because it is sought in folded text. For the bytes "ab", NUL, "cd" the
  // text is "ab" and the needle comes from "cd"; with no NUL it comes from the text's own first
  // three bytes, which may end inside a character.
  const std::string needle =
      split == std::string_view::npos ? fold_key(text.substr(0, 3)) : fold_key(bytes.substr(split + 1));

  const FoldedText folded(text);
  const auto& map = folded.offset_map();
  fuzz::check(map.empty() == text.empty(), "empty map for a non-empty text");
  std::size_t input_pos = 0;
  for (std::size_t i = 0; i < map.size(); ++i) {
    // Each unit must start where the previous one ended. With the final check against text.size(),
    // this proves that the units cover the input with no gap or overlap: 0-1 and 1-3 pass for
    // three bytes, 0-1 and 2-3 do not.
    fuzz::check(map[i].input_start == input_pos, "units do not tile the input");
    fuzz::check(map[i].input_end > map[i].input_start, "empty unit");
    fuzz::check(i == 0 || map[i].folded_start > map[i - 1].folded_start, "folded starts not increasing");
    fuzz::check(map[i].folded_start < folded.folded().size(), "folded start beyond the folded text");
    input_pos = map[i].input_end;
  }
  fuzz::check(input_pos == text.size(), "units do not cover the input");

  std::size_t previous_start = 0;
  // A first match may start at 0, which is not greater than the initial previous_start, so it is
  // exempt from the order check.
  bool first = true;
  for (const Span& s : folded.find_all(needle)) {
    fuzz::check(s.start < s.end && s.end <= text.size(), "span outside the text");
    fuzz::check(first || s.start > previous_start, "spans not in increasing order");
    fuzz::check(utf8::is_char_boundary(text, s.start) && utf8::is_char_boundary(text, s.end),
                "span off a character boundary");
    fuzz::check(FoldedText::is_boundary_at(text, s.start, BoundarySide::Before) &&
                    FoldedText::is_boundary_at(text, s.end, BoundarySide::After),
                "span is not a whole word");
    previous_start = s.start;
    first = false;
  }
  return 0;
}
