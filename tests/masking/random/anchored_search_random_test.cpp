// E-mail addresses and street addresses are searched from their `@` and their street
// keyword instead of at every position; this compares both with the plain leftmost
// search of the same pattern on many generated texts.
#include <gtest/gtest.h>

#include <random>

#include "masking/detect.h"
#include "masking/regex.h"

namespace orvane {
namespace {

const std::vector<std::string> kPieces = {
    "ali",  "Ali",   "x.y",  "a-b", "@",    "@@",   ".",     "..",   "com",  "tr",  "co",
    "%",    "+",     "_",    "ş",   "Çınar", "Mah.", "Mah",  "Mahallesi", "Cad.", "Caddesi",
    "Sok.", "Sokak", "Bulvarı", "Blv.", "No", "No:", "No.", "12", "3/4", "5-B", "\n", "İ",
    "\u0301", "7",  "Gül",  "Sok",   "Bul",  "Cad",  "M",    "\xFF", "@ornek", ".com", ".c",
    "x@y.zz", ".tr"};
const std::vector<std::string> kGlue = {"", " ", "  ", "\t", "\n", "\u00A0", ",", "."};

std::vector<std::pair<std::size_t, std::size_t>> plain(std::string_view pattern, std::string_view text) {
  const Regex re(pattern);
  MatchData data;
  std::vector<std::pair<std::size_t, std::size_t>> out;
  re.for_each(text, data, [&](const MatchData& d) {
    out.emplace_back(Regex::group_start(d, 0), Regex::group_end(d, 0));
  });
  return out;
}

std::vector<std::pair<std::size_t, std::size_t>> detected(std::string_view text, EntityKind kind) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  for (const Candidate& c : detect_seed(text, {}, {kind})) out.emplace_back(c.start, c.end);
  return out;
}

TEST(AnchoredSearchRandom, SameMatchesAsThePlainSearch) {
  const std::string email = R"([A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,})";
  const std::string adres =
      R"(\b\p{L}+\s+(?:Mah\.|Mahallesi|Cad\.|Caddesi|Sok\.|Sokak|Bulvarı|Blv\.)(?:[^\n.]{0,60}?No[:.]?\s*[0-9]+[/\-0-9A-Za-z]*)?)";
  std::mt19937 rng(99);
  std::size_t emails = 0;
  std::size_t addresses = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int n = std::uniform_int_distribution<int>(0, 30)(rng);
    for (int i = 0; i < n; ++i) {
      text += kPieces[std::uniform_int_distribution<std::size_t>(0, kPieces.size() - 1)(rng)];
      // Glued pieces half of the time, so that e-mail shapes come up often.
      if (rng() % 2 == 0) text += kGlue[std::uniform_int_distribution<std::size_t>(0, kGlue.size() - 1)(rng)];
    }
    const auto e = plain(email, text);
    ASSERT_EQ(detected(text, EntityKind::Tel), e) << text;
    const auto a = plain(adres, text);
    ASSERT_EQ(detected(text, EntityKind::Adres), a) << text;
    emails += e.size();
    addresses += a.size();
  }
  EXPECT_GT(emails, 300u);
  EXPECT_GT(addresses, 300u);
}

}  // namespace
}  // namespace orvane
