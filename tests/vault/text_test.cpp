// The vault's white-space trim, character cut and split over UTF-8, including bytes that
// are not well-formed (they cannot arrive through the request path, whose JSON must be
// UTF-8, but a walk over them must still end and stay in bounds).
#include "vault/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

TEST(VaultText, TrimTakesEveryUnicodeWhiteSpace) {
  struct Case {
    const char* what;
    std::string text;
    std::string trimmed;
  };
  const Case cases[] = {
      {"ASCII", " \t\r\n Ali Veli \v\f", "Ali Veli"},
      {"no-break and ideographic spaces", "\u00A0\u3000Ayşe\u2003\u202F", "Ayşe"},
      {"line and paragraph separators, NEL", "\u2028\xC2\x85İş\u2029", "İş"},
      {"white space only", "\u00A0 \u205F\u1680", ""},
      {"zero-width space is not white space", "\u200BAli", "\u200BAli"},
      {"inner white space stays", " a\u00A0b ", "a\u00A0b"},
      {"a cut no-break space is not white space", "Ali \xC2", "Ali \xC2"},
      {"malformed bytes are kept, white space around them goes", " \xC0\xAF\xFF ", "\xC0\xAF\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(vault_text::trim(c.text), c.trimmed);
  }
}

TEST(VaultText, FirstCharsCountsCodePoints) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t count;
    std::string kept;
  };
  const Case cases[] = {
      {"ASCII", "Dava", 2, "Da"},
      {"two-byte letters stay whole", "İşçi", 3, "İşç"},
      {"a four-byte character stays whole", "a😀b", 2, "a😀"},
      {"more than there is", "ab", 5, "ab"},
      {"none", "ab", 0, ""},
      // Each byte of an overlong or cut sequence is a character of its own.
      {"overlong form", "\xE0\x80\xAFz", 2, "\xE0\x80"},
      {"cut sequence", "\xE2\x82z", 1, "\xE2"},
      {"stray continuation byte", "\x80\x80z", 2, "\x80\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(vault_text::first_chars(c.text, c.count), c.kept);
  }
}

TEST(VaultText, SplitDropsEmptyPieces) {
  using Pieces = std::vector<std::string_view>;
  EXPECT_EQ(vault_text::split_white_space("  elma\u00A0\u00A0armut\n\tkiraz "), (Pieces{"elma", "armut", "kiraz"}));
  EXPECT_EQ(vault_text::split_white_space("\u3000 \u2028"), Pieces{});
  EXPECT_EQ(vault_text::split_white_space("a\xFF b"), (Pieces{"a\xFF", "b"}));
}

}  // namespace
}  // namespace orvane
