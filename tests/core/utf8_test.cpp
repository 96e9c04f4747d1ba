// The UTF-8 helper at the edges of well-formedness.
#include "core/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace orvane {
namespace {

constexpr char32_t X = utf8::kInvalid;
const std::string kFffd = "\xEF\xBF\xBD";

struct Case {
  const char* what;
  std::string bytes;
  char32_t first;            // the code decoded at 0
  std::size_t first_length;  // its length in bytes
  bool valid;
  std::size_t count;
  std::string repaired;
};

TEST(Utf8Helper, EdgesOfWellFormedness) {
  const Case cases[] = {
      {"ASCII", "a", U'a', 1, true, 1, "a"},
      {"last one-byte", "\x7F", 0x7F, 1, true, 1, "\x7F"},
      {"first two-byte", "\xC2\x80", 0x80, 2, true, 1, "\xC2\x80"},
      {"last two-byte", "\xDF\xBF", 0x7FF, 2, true, 1, "\xDF\xBF"},
      {"first three-byte", "\xE0\xA0\x80", 0x800, 3, true, 1, "\xE0\xA0\x80"},
      {"before the surrogates", "\xED\x9F\xBF", 0xD7FF, 3, true, 1, "\xED\x9F\xBF"},
      {"after the surrogates", "\xEE\x80\x80", 0xE000, 3, true, 1, "\xEE\x80\x80"},
      {"first four-byte", "\xF0\x90\x80\x80", 0x10000, 4, true, 1, "\xF0\x90\x80\x80"},
      {"last code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true, 1, "\xF4\x8F\xBF\xBF"},
      {"Turkish letters", "İş", U'İ', 2, true, 2, "İş"},
      {"overlong two-byte /", "\xC0\xAF", X, 1, false, 2, kFffd + kFffd},
      {"overlong three-byte", "\xE0\x80\xAF", X, 1, false, 3, kFffd + kFffd + kFffd},
      {"overlong four-byte", "\xF0\x80\x80\xAF", X, 1, false, 4, kFffd + kFffd + kFffd + kFffd},
      {"high surrogate", "\xED\xA0\x80", X, 1, false, 3, kFffd + kFffd + kFffd},
      {"low surrogate", "\xED\xBF\xBF", X, 1, false, 3, kFffd + kFffd + kFffd},
      {"above U+10FFFF", "\xF4\x90\x80\x80", X, 1, false, 4, kFffd + kFffd + kFffd + kFffd},
      {"lead byte past F4", "\xF5\x80\x80\x80", X, 1, false, 4, kFffd + kFffd + kFffd + kFffd},
      {"lone continuation byte", "\x80z", X, 1, false, 2, kFffd + "z"},
      {"truncated at the end", "\xE2\x82", X, 1, false, 2, kFffd},
      {"truncated before a letter", "\xF0\x9F\x98z", X, 1, false, 4, kFffd + "z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const utf8::Char first = utf8::decode(c.bytes, 0);
    EXPECT_EQ(first.code, c.first);
    EXPECT_EQ(first.length, c.first_length);
    EXPECT_EQ(utf8::is_valid(c.bytes), c.valid);
    EXPECT_EQ(utf8::count(c.bytes), c.count);
    EXPECT_EQ(valid_utf8(c.bytes), c.repaired);
    EXPECT_TRUE(utf8::is_valid(valid_utf8(c.bytes)));
  }
}

// Long runs of ASCII are checked several bytes at a time: a bad or good sequence is found
// wherever it falls against those steps.
TEST(Utf8Helper, LongTextsAreCheckedAtEveryPosition) {
  const std::string ascii(20, 'a');
  for (std::size_t at = 0; at <= ascii.size(); ++at) {
    std::string stray = ascii;
    stray.insert(at, "\x80");
    EXPECT_FALSE(utf8::is_valid(stray)) << at;
    std::string letter = ascii;
    letter.insert(at, "ş");
    EXPECT_TRUE(utf8::is_valid(letter)) << at;
    EXPECT_FALSE(utf8::is_valid(ascii.substr(0, at) + "\xE2\x82")) << at;
  }
}

TEST(Utf8Helper, AppendEncodesWhatDecodeReads) {
  for (char32_t code : {char32_t{0}, char32_t{0x7F}, char32_t{0x80}, char32_t{0x7FF}, char32_t{0x800},
                        char32_t{0xFFFD}, char32_t{0x10000}, char32_t{0x10FFFF}}) {
    std::string bytes;
    utf8::append(bytes, code);
    const utf8::Char back = utf8::decode(bytes, 0);
    EXPECT_EQ(back.code, code);
    EXPECT_EQ(back.length, bytes.size());
  }
}

TEST(Utf8Helper, Utf16LengthCountsAsThePageDoes) {
  const std::pair<std::string, std::size_t> cases[] = {
      {"", 0},
      {"abc", 3},
      {"İş", 2},                          // two-byte characters: one unit each
      {"\xE2\x82\xAC", 1},                // U+20AC, three bytes: one unit
      {"a\xF0\x9F\x98\x80" "b", 4},      // U+1F600 is a surrogate pair in the page
      {"\xF0\x9F\x98", 3},                // cut short: three invalid bytes
  };
  for (const auto& [bytes, units] : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(utf8::utf16_length(bytes), units);
  }
}

}  // namespace
}  // namespace orvane
