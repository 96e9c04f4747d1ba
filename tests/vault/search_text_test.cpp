#include "vault/search_text.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(SearchFold, TurkishLettersFoldToTheirPlainForms) {
  struct Case {
    const char* text;
    const char* folded;
  };
  const Case cases[] = {
      {"Işık", "isik"},
      {"IŞIK", "isik"},
      {"İstanbul", "istanbul"},
      {"ÇAĞRI GÜNEŞ", "cagri gunes"},
      {"Öğretmen Ünal", "ogretmen unal"},
      {"Kâtip hâkim", "katip hakim"},
      {"İKTİSADÎ", "iktisadi"},
      {"ÛMİT", "umit"},
      {"Âşık", "asik"},
      {"ığdır", "igdir"},
      // Decomposed input: the combining marks go, the letters stay.
      {"S\u0327ule C\u0327ag\u0306lar", "sule caglar"},
      {"I\u0307zmir", "izmir"},
      // White space folds to one space and is trimmed at the ends.
      {"  Ali\n\n\tVeli  ", "ali veli"},
      {"\u00A0\u2003", ""},
      // Other letters, digits and punctuation are only lowered.
      {"ÉCOLE-2024 №5", "école-2024 №5"},
  };
  for (const Case& c : cases) EXPECT_EQ(search_fold(c.text), c.folded) << c.text;
}

TEST(SearchFold, InvalidBytesStayThemselves) {
  EXPECT_EQ(search_fold("a\xFF" "B"), "a\xFF" "b");
  EXPECT_EQ(search_fold("\xC3"), "\xC3");
}

TEST(FindFolded, AnswersTheRangeAsWritten) {
  struct Case {
    std::string_view text;
    const char* query;
    std::optional<TextRange> range;
  };
  const Case cases[] = {
      {"Sayın IŞIK bey", "isik", TextRange{7, 12}},
      {"Sayın IŞIK bey", "ışık", TextRange{7, 12}},
      {"Sayın IŞIK bey", "ISIK B", TextRange{7, 14}},
      {"Ali\n\n  Veli geldi", "ali veli", TextRange{0, 11}},
      // The combining mark belongs to the letter before it.
      {"S\u0327u", "s", TextRange{0, 3}},
      {"abc", "abcd", std::nullopt},
      {"Işık", "isiq", std::nullopt},
      // The first hit of several.
      {"gül gül", "GÜL", TextRange{0, 4}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find_folded(c.text, search_fold(c.query)), c.range) << c.text << " / " << c.query;
  }
  EXPECT_EQ(find_folded("abc", ""), std::nullopt);
}

TEST(MakeSnippet, KeepsWholeWordsAroundTheHit) {
  const std::string words = "bir iki üç dört beş altı yedi sekiz dokuz on ";
  std::string text;
  for (int i = 0; i < 6; ++i) text += words;
  const std::string needle = "Işık";
  const std::size_t at = text.size();
  text += needle + " " + text;
  Snippet snippet = make_snippet(text, {at, at + needle.size()});
  EXPECT_EQ(snippet.match, "Işık");
  EXPECT_TRUE(snippet.before.starts_with("…")) << snippet.before;
  EXPECT_TRUE(snippet.after.ends_with("…")) << snippet.after;
  // Cut at word boundaries: the words on either side are whole words of the list.
  EXPECT_TRUE(snippet.before.ends_with("dokuz on ")) << snippet.before;
  const std::string first = snippet.before.substr(std::string("…").size());
  EXPECT_TRUE((" " + words).find(" " + first.substr(0, first.find(' ')) + " ") != std::string::npos) << first;
  EXPECT_TRUE(snippet.after.starts_with(" bir iki")) << snippet.after;
  EXPECT_EQ(snippet.after.find("  "), std::string::npos);

  // A short text is shown whole, its white space as single spaces.
  const std::string short_text = "  Müvekkil\n\nIşık Hanım geldi.  ";
  const std::size_t hit = short_text.find("Işık");
  EXPECT_EQ(make_snippet(short_text, {hit, hit + needle.size()}),
            (Snippet{"Müvekkil ", "Işık", " Hanım geldi."}));
}

}  // namespace
}  // namespace orvane
