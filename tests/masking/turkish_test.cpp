/*
 * Exercises the Turkish text helpers: lowercasing and key folding, digit reading, the checks on
 * identity, tax and bank account numbers, and the UTF-8 decoding and character classes. The tests
 * share no state, so their order does not matter. Literals are compared byte for byte, so a change
 * in Unicode normalisation would count as a difference. Dotted and dotless i remain separate
 * letters throughout, and malformed bytes pass through folding unchanged.
 */
#include "masking/turkish.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(TrLower, TurkishCapitalsAndDefaultMapping) {
  EXPECT_EQ(tr_lower("I"), "ı");
  EXPECT_EQ(tr_lower("İ"), "i");
  EXPECT_EQ(tr_lower("i"), "i");
  EXPECT_EQ(tr_lower("ı"), "ı");
  EXPECT_EQ(tr_lower("İSTANBUL"), "istanbul");
  EXPECT_EQ(tr_lower("IŞIK"), "ışık");
  EXPECT_EQ(tr_lower("Iğdır"), "ığdır");
  EXPECT_EQ(tr_lower("ÇĞÖŞÜ"), "çğöşü");
  // Context-free: a capital sigma is always σ, never the final form.
  EXPECT_EQ(tr_lower("ΟΔΟΣ"), "οδοσ");
  // Digits, punctuation and whitespace are copied.
  EXPECT_EQ(tr_lower("A-1\t B."), "a-1\t b.");
  // The Kelvin sign lowercases to a one-byte letter: lengths in bytes may shrink.
  EXPECT_EQ(tr_lower("\u212A"), "k");
}

TEST(FoldKey, LowercasesCollapsesAndTrims) {
  EXPECT_EQ(fold_key("İZMİR"), fold_key("izmir"));
  // Capitals typed without dots give a key of their own, so IZMIR does not match an entry stored
  // as izmir.
  EXPECT_EQ(fold_key("IZMIR"), "ızmır");
  EXPECT_NE(fold_key("IZMIR"), fold_key("izmir"));
  EXPECT_EQ(fold_key("  Ali\tVELİ\n"), "ali veli");
  EXPECT_EQ(fold_key(""), "");
  EXPECT_EQ(fold_key(" \t\n\u00A0\u3000"), "");
  // Zero-width characters are not whitespace.
  EXPECT_EQ(fold_key("a\u200Bb"), "a\u200Bb");
  // U+180E is not White_Space.
  EXPECT_EQ(fold_key("a\u180Eb"), "a\u180Eb");
  // The line and paragraph separators both count as whitespace, and a run of them becomes one
  // space.
  EXPECT_EQ(fold_key("a\u2028\u2029b"), "a b");
}

TEST(Digits, AsciiOnly) {
  EXPECT_EQ(digits("12a"), std::nullopt);
  // Empty text yields an empty list, not nullopt, so a caller that needs a certain length has to
  // check it separately.
  ASSERT_TRUE(digits("").has_value());
  EXPECT_TRUE(digits("")->empty());
  EXPECT_EQ(digits("0719"), (std::vector<std::uint32_t>{0, 7, 1, 9}));
  EXPECT_EQ(digits("\u0661\u0662"), std::nullopt);  // Arabic-Indic
  EXPECT_EQ(digits("\uFF11"), std::nullopt);        // full-width
  EXPECT_EQ(digits(" 1"), std::nullopt);
}

// In 10000000146 the odd places among the first nine digits sum to 2 and the even places to 0; 2 *
// 7 - 0 = 14 gives the tenth digit, 4. The first ten digits then sum to 6, the eleventh.
TEST(Tckn, CheckDigits) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"10000000146", true},
      {"12345678950", true},
      {"98765432150", true},
      {"12345678951", false},  // last check digit wrong
      {"12345678940", false},  // tenth digit wrong
      {"01234567840", false},  // both check digits fit, but it starts with 0
      {"1234567895", false},   // ten digits
      {"123456789500", false},
      {"1234567895a", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_valid_tckn(c.text), c.valid) << c.text;
}

TEST(Vkn, CheckDigit) {
  EXPECT_TRUE(is_valid_vkn("1234567890"));
  EXPECT_TRUE(is_valid_vkn("9876543217"));
  // Nine zeros call for the check digit 1, because a digit's position counts as well as its value.
  // Unlike a TCKN, the number may start with 0.
  EXPECT_TRUE(is_valid_vkn("0000000001"));
  EXPECT_FALSE(is_valid_vkn("1234567891"));
  EXPECT_FALSE(is_valid_vkn("123456789"));
  EXPECT_FALSE(is_valid_vkn("12345678901"));
  EXPECT_FALSE(is_valid_vkn(""));
}

TEST(Iban, Mod97AndShape) {
  EXPECT_TRUE(is_valid_tr_iban("TR330006100519786457841326"));
  EXPECT_TRUE(is_valid_tr_iban("TR33 0006 1005 1978 6457 8413 26"));
  EXPECT_TRUE(is_valid_tr_iban("TR33\t0006\n1005 1978 6457 8413 26 "));
  // Letters are allowed in the account part; the mod 97 sum reads them as two-digit numbers, A as
  // 10 up to D as 13.
  EXPECT_TRUE(is_valid_tr_iban("TR61 0006 1005 1978 6457 ABCD 26"));
  EXPECT_FALSE(is_valid_tr_iban("tr33 0006 1005 1978 6457 8413 26"));
  EXPECT_FALSE(is_valid_tr_iban("TR33 0006 1005 1978 6457 8413 261"));
  EXPECT_FALSE(is_valid_tr_iban("TR33-0006 1005 1978 6457 8413 26"));
  // Raising the check digits from 33 to 34 moves the remainder from the required 1 to 2.
  EXPECT_FALSE(is_valid_tr_iban("TR34 0006 1005 1978 6457 8413 26"));
  EXPECT_FALSE(is_valid_tr_iban("DE33 0006 1005 1978 6457 8413 26"));
  EXPECT_FALSE(is_valid_tr_iban(""));
  EXPECT_FALSE(is_valid_tr_iban("   "));
}

TEST(Utf8, MalformedBytesAreSingleCharacters) {
  const std::string text = "a\xC3(\xE2\x82\xED\xA0\x80\xF0\x9F\x98\x80z\xC0\xAF";
  std::vector<std::size_t> lengths;
  // The loop ends only because a malformed byte still reports length 1; a length of 0 would leave
  // pos where it is.
  for (std::size_t pos = 0; pos < text.size();) {
    const utf8::Char c = utf8::decode(text, pos);
    lengths.push_back(c.length);
    pos += c.length;
  }
  // The 15 bytes hold a lead byte without its continuation, a cut three-byte sequence, an encoded
  // surrogate and an overlong form. Each of their bytes counts alone; only the emoji at 8 to 11
  // spans four.
  EXPECT_EQ(lengths, (std::vector<std::size_t>{1, 1, 1, 1, 1, 1, 1, 1, 4, 1, 1, 1}));
  EXPECT_EQ(utf8::previous_start(text, 12), 8u);  // the emoji
  EXPECT_EQ(utf8::previous_start(text, 8), 7u);
  EXPECT_TRUE(utf8::is_char_boundary(text, 8));
  EXPECT_FALSE(utf8::is_char_boundary(text, 9));
  EXPECT_FALSE(utf8::is_char_boundary(text, 11));
  EXPECT_TRUE(utf8::is_char_boundary(text, 3));
  // Folding keeps malformed bytes as written.
  EXPECT_EQ(tr_lower(text), "a\xC3(\xE2\x82\xED\xA0\x80\xF0\x9F\x98\x80z\xC0\xAF");
  EXPECT_EQ(fold_key("\xFF I"), "\xFF ı");
}

TEST(CharacterData, WhiteSpaceAndAlphanumeric) {
  for (char32_t c : {U'\t', U'\r', U' ', U'\u0085', U'\u00A0', U'\u1680', U'\u2000', U'\u200A',
                     U'\u2028', U'\u202F', U'\u205F', U'\u3000'}) {
    // The cast prints the code point as a number; C++20 deletes output of char32_t to a narrow
    // stream.
    EXPECT_TRUE(is_white_space(c)) << static_cast<unsigned>(c);
  }
  for (char32_t c : {U'\u180E', U'\u200B', U'\uFEFF', U'_'}) {
    EXPECT_FALSE(is_white_space(c)) << static_cast<unsigned>(c);
  }
  for (char32_t c : {U'a', U'Ş', U'5', U'\u2162' /* Ⅲ */, U'\u00B2' /* ² */, U'\u0661'}) {
    EXPECT_TRUE(is_alphanumeric(c)) << static_cast<unsigned>(c);
  }
  for (char32_t c : {U'_', U'\'', U'.', U'\u0301' /* combining acute */, U'-'}) {
    EXPECT_FALSE(is_alphanumeric(c)) << static_cast<unsigned>(c);
  }
}

}  // namespace
}  // namespace orvane
