#include "masking/words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "masking/turkish.h"

namespace orvane {
namespace {

struct Expected {
  std::string_view written;
  std::string_view folded;
  bool capitalised;
  bool all_caps;
  bool numeric;
  std::size_t chars;
};

// Words whose folded form is the text as written and words folded into the buffer, side
// by side, so that every view lands on the right bytes.
TEST(Words, SplitsFoldsAndClassifies) {
  const std::string text = "Av. Ayşe YILMAZ'ın İstanbul'daki 12 dosyası\tIĞDIR ve ÇAĞ-2024, x";
  const Words words(text);
  const std::vector<Expected> expected = {
      {"Av", "av", true, false, false, 2},          {"Ayşe", "ayşe", true, false, false, 4},
      {"YILMAZ", "yılmaz", true, true, false, 6},   {"ın", "ın", false, false, false, 2},
      {"İstanbul", "istanbul", true, false, false, 8}, {"daki", "daki", false, false, false, 4},
      {"12", "12", false, false, true, 2},          {"dosyası", "dosyası", false, false, false, 7},
      {"IĞDIR", "ığdır", true, true, false, 5},     {"ve", "ve", false, false, false, 2},
      {"ÇAĞ", "çağ", true, true, false, 3},         {"2024", "2024", false, false, true, 4},
      {"x", "x", false, false, false, 1},
  };
  ASSERT_EQ(words.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Word& w = words[i];
    const Expected& e = expected[i];
    EXPECT_EQ(text.substr(w.start, w.end - w.start), e.written) << i;
    EXPECT_EQ(w.folded, e.folded) << e.written;
    EXPECT_EQ(w.folded, tr_lower(e.written)) << e.written;
    EXPECT_EQ(w.capitalised, e.capitalised) << e.written;
    EXPECT_EQ(w.all_caps, e.all_caps) << e.written;
    EXPECT_EQ(w.numeric, e.numeric) << e.written;
    EXPECT_EQ(w.chars, e.chars) << e.written;
  }
  EXPECT_TRUE(words.is_suffix(3));
  EXPECT_TRUE(words.has_suffix(2));
}

// A dotted capital written as I plus a combining dot stays one word; a malformed byte
// ends a word and belongs to none.
TEST(Words, CombiningMarksAndMalformedBytes) {
  const std::string text = "I\xCC\x87NAN ab\xFF" "cd";
  const Words words(text);
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0].folded, tr_lower("I\xCC\x87NAN"));
  EXPECT_EQ(words[0].chars, 5u);
  EXPECT_EQ(words[1].folded, "ab");
  EXPECT_EQ(words[2].folded, "cd");
  EXPECT_EQ(words.gap_after(1), "\xFF");
}

TEST(Words, EmptyAndWordlessText) {
  EXPECT_EQ(Words("").size(), 0u);
  EXPECT_EQ(Words(" ,.;\n\t").size(), 0u);
}

}  // namespace
}  // namespace orvane
