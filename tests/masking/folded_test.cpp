#include "masking/folded.h"

#include <gtest/gtest.h>

#include "masking/turkish.h"

namespace orvane {
namespace {

std::vector<std::string> found(std::string_view text, std::string_view needle) {
  const FoldedText folded(text);
  std::vector<std::string> out;
  for (const Span& s : folded.find_all(needle)) out.emplace_back(text.substr(s.start, s.end - s.start));
  return out;
}

TEST(FoldedText, WhitespaceRunsAreOneUnit) {
  const std::string text = "A  \n B";
  const FoldedText folded(text);
  EXPECT_EQ(folded.folded(), "a b");
  EXPECT_EQ(folded.offset_map(), (std::vector<OffsetMapEntry>{{0, 0, 1}, {1, 1, 5}, {2, 5, 6}}));
}

TEST(FoldedText, EdgesAreFoldedNotTrimmed) {
  const FoldedText folded(" \tİI ");
  EXPECT_EQ(folded.folded(), " iı ");
  EXPECT_EQ(folded.offset_map(),
            (std::vector<OffsetMapEntry>{{0, 0, 2}, {1, 2, 4}, {2, 4, 5}, {4, 5, 6}}));
}

TEST(FoldedText, EmptyInput) {
  const FoldedText folded("");
  EXPECT_TRUE(folded.folded().empty());
  EXPECT_TRUE(folded.offset_map().empty());
  EXPECT_TRUE(folded.find_all("a").empty());
}

TEST(FoldedText, MapInvariantsHoldOnMixedText) {
  const std::string text = "  Selin\u00A0\u00A0AYDEMİR'in \xFF IĞDIR\t\n";
  const FoldedText folded(text);
  const auto& map = folded.offset_map();
  ASSERT_FALSE(map.empty());
  EXPECT_EQ(map.front().input_start, 0u);
  EXPECT_EQ(map.back().input_end, text.size());
  for (std::size_t i = 1; i < map.size(); ++i) {
    EXPECT_LT(map[i - 1].folded_start, map[i].folded_start);
    EXPECT_EQ(map[i - 1].input_end, map[i].input_start);
  }
}

TEST(FoldedText, FindsAcrossLineBreaksAndCase) {
  const std::string text = "Sayın ALİ\nVELİ geldi";
  EXPECT_EQ(found(text, "ali veli"), (std::vector<std::string>{"ALİ\nVELİ"}));
  EXPECT_EQ(found("ali  \t veli", "ali veli"), (std::vector<std::string>{"ali  \t veli"}));
}

TEST(FoldedText, WholeWordsOnly) {
  struct Case {
    const char* text;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"Alice", {}},
      {"Kalinin", {}},
      {"Ali'nin", {"Ali"}},
      {"(Ali)", {"Ali"}},
      {"Ali.", {"Ali"}},
      {"_Ali_", {"Ali"}},  // the underscore is a boundary here
      {"Ali2", {}},
      {"Ali²", {}},        // a superscript is numeric
      {"ALI", {}},         // folds to alı
      {"Ali\u0301", {"Ali"}},  // a combining mark is not alphanumeric
  };
  for (const Case& c : cases) EXPECT_EQ(found(c.text, "ali"), c.expected) << c.text;
}

TEST(FoldedText, OverlappingOccurrencesAreSearched) {
  const std::string text = "aa aaa";
  const FoldedText folded(text);
  EXPECT_EQ(folded.find_all("aa"), (std::vector<Span>{{0, 2}}));
  // "aaa" holds two overlapping occurrences; both fail the word test. In "aa aa" the
  // overlapping search still finds the second word.
  EXPECT_EQ(FoldedText("aa aa").find_all("aa"), (std::vector<Span>{{0, 2}, {3, 5}}));
  EXPECT_EQ(FoldedText("a a a").find_all("a a"), (std::vector<Span>{{0, 3}, {2, 5}}));
}

TEST(FoldedText, OccurrenceInsideOneCharactersFoldIsNoHit) {
  // I folds to the two bytes of ı; a needle made of its second byte starts inside it.
  const FoldedText folded("I x");
  EXPECT_TRUE(folded.find_all("\xB1").empty());
  // An occurrence ending inside a unit's fold covers the whole unit.
  EXPECT_EQ(folded.find_all("\xC4"), (std::vector<Span>{{0, 1}}));
}

TEST(FoldedText, BoundaryTest) {
  const std::string text = "a_b ç.9";
  EXPECT_TRUE(FoldedText::is_boundary_at(text, 0, BoundarySide::Before));
  EXPECT_FALSE(FoldedText::is_boundary_at(text, 0, BoundarySide::After));
  EXPECT_TRUE(FoldedText::is_boundary_at(text, 1, BoundarySide::After));   // _ follows
  EXPECT_TRUE(FoldedText::is_boundary_at(text, 2, BoundarySide::Before));  // _ precedes
  EXPECT_FALSE(FoldedText::is_boundary_at(text, 6, BoundarySide::Before)); // ç precedes
  EXPECT_FALSE(FoldedText::is_boundary_at(text, 7, BoundarySide::After));  // 9 follows
  EXPECT_TRUE(FoldedText::is_boundary_at(text, text.size(), BoundarySide::After));
}

}  // namespace
}  // namespace orvane
