// The three constructs rewritten at compile time, each where PCRE2's own meaning differs.
#include "masking/regex.h"

#include <gtest/gtest.h>

#include "helpers.h"

namespace orvane {
namespace {

using testing::Hit;
using testing::hits;

TEST(RewritePattern, LeavesClassesAndOtherEscapesAlone) {
  EXPECT_EQ(rewrite_pattern(R"([$][^\n.]\.\p{L})"), R"([$][^\n.]\.\p{L})");
  EXPECT_EQ(rewrite_pattern("a$"), R"(a\z)");
  EXPECT_EQ(rewrite_pattern(R"([]\b])"), R"([]\b])");  // inside a class, \b is not a boundary
  EXPECT_NE(rewrite_pattern(R"(\s)"), R"(\s)");
  EXPECT_NE(rewrite_pattern(R"(\b)"), R"(\b)");
}

TEST(RewritePattern, BoundaryBeforeAWordCharacterLooksBehindOnly) {
  const std::string before = R"((?<![\p{L}\p{M}\p{Nd}\p{Pc}]))";
  for (const char* p : {R"(\b[1-9])", R"(\bTR)", R"(\b(?:19|20))", R"(\b\p{L}+)",
                        R"(\b[A-ZÇĞİÖŞÜ])", R"(\b(?:a|[0-9]))"}) {
    EXPECT_EQ(rewrite_pattern(p).rfind(before, 0), 0u) << p;
  }
  // Anything that may begin otherwise, or be absent, keeps the general form.
  for (const char* p : {R"(\b[^a])", R"(\b[a\-])", R"(\b(?:a|-))", R"(\b[0-9]?)", R"(\b\p{L}*)",
                        R"(\b.)", R"(\b\s)", R"(\b\p{N})", R"(\b[!-z])", R"(\b(a))", R"(\b)"}) {
    EXPECT_NE(rewrite_pattern(p).rfind(before, 0), 0u) << p;
  }
}

// The simplified boundary finds exactly what the general one finds.
TEST(RegexRewrite, SimplifiedBoundaryMatchesTheGeneralOne) {
  const std::string text =
      "a10000000146 10000000146_ TR33 0006 x2024/187 2019/5\u0301 ÇAĞRI Ali\u0301 Veli "
      "Ⅻ1234567890 ²Selin Aydemir Mah. ,Selin Kaya A.Ş. _Ali Veli\xFF Kaya Demir (10000000146) "
      "2024/187.";
  for (const char* p : {R"(\b[1-9][0-9]{10}\b)", R"(\b[0-9]{10}\b)", R"(\bTR[0-9]{2})",
                        R"(\b(?:19|20)[0-9]{2}\s*/\s*[0-9]{1,6}\b)", R"(\b\p{L}+\s+Mah\.)",
                        R"(\b[A-ZÇĞİÖŞÜ][\p{Ll}\p{Lu}]+(?:\s+[A-ZÇĞİÖŞÜ][\p{Ll}\p{Lu}]+){1,2}\b)"}) {
    const Regex fast(p);
    const Regex general(p, false, false);
    MatchData data;
    std::vector<std::pair<std::size_t, std::size_t>> a;
    std::vector<std::pair<std::size_t, std::size_t>> b;
    fast.for_each(text, data, [&](const MatchData& d) {
      a.emplace_back(Regex::group_start(d, 0), Regex::group_end(d, 0));
    });
    general.for_each(text, data, [&](const MatchData& d) {
      b.emplace_back(Regex::group_start(d, 0), Regex::group_end(d, 0));
    });
    EXPECT_FALSE(a.empty()) << p;
    EXPECT_FALSE(b.empty()) << p;
    EXPECT_EQ(a, b) << p;
  }
}

TEST(RegexRewrite, DollarIsTheVeryEnd) {
  const Regex re("^a$");
  MatchData data;
  EXPECT_TRUE(re.matches("a", data));
  EXPECT_FALSE(re.matches("a\n", data));
}

TEST(RegexRewrite, SpaceIsWhiteSpaceOnly) {
  const Regex re(R"(^a\s+b$)");
  MatchData data;
  EXPECT_TRUE(re.matches("a \u00A0\u2009\u3000b", data));
  EXPECT_FALSE(re.matches("a\u180Eb", data));  // Mongolian vowel separator
  EXPECT_FALSE(re.matches("a\u200Bb", data));
  // Through detection: a case number may hold thin spaces around the slash, not U+180E.
  EXPECT_EQ(hits("2024\u2009/\u2009187"),
            (std::vector<Hit>{{"2024\u2009/\u2009187", EntityKind::Esas, 70}}));
  EXPECT_TRUE(hits("2024\u180E/187").empty());
}

TEST(RegexRewrite, WordBoundaryOnLettersMarksDigitsConnectors) {
  const std::string tckn = "10000000146";
  struct Case {
    std::string text;
    bool masked;
  };
  const Case cases[] = {
      {tckn, true},
      {tckn + "\u0301", false},  // decomposed accent: a mark is a word character
      {tckn + "\uFE0F", false},  // emoji variation selector: a mark too
      {tckn + "\u2162", true},   // Roman numeral three: a number, not a word character
      {tckn + "\u00B2", true},   // superscript two: likewise
      {"\u00B2" + tckn, true},
      {tckn + "_", false},
      {tckn + "\u203F", false},  // undertie: connector punctuation
      {tckn + "a", false},
      {"x" + tckn, false},
  };
  for (const Case& c : cases) {
    const auto found = hits(c.text, {}, {EntityKind::Tckn});
    if (c.masked) {
      EXPECT_EQ(found, (std::vector<Hit>{{tckn, EntityKind::Tckn, 90}})) << c.text;
    } else {
      EXPECT_TRUE(found.empty()) << c.text;
    }
  }
}

TEST(RegexRewrite, MalformedSubjectsDoNotBreakSearches) {
  const Regex re(R"(\b[0-9]{3}\b)");
  MatchData data;
  const std::string text = "\xFF" "123\xC3" " 456";
  ASSERT_TRUE(re.find(text, 0, data));
  EXPECT_EQ(Regex::group_start(data, 0), 1u);
  EXPECT_EQ(Regex::group_end(data, 0), 4u);
}

}  // namespace
}  // namespace orvane
