// The one-pass dictionary search against the plain definition: every entry searched in
// turn with FoldedText::find_all, on many generated texts and dictionaries.
#include <gtest/gtest.h>

#include <random>

#include "masking/detect.h"
#include "masking/folded.h"
#include "masking/turkish.h"

namespace orvane {
namespace {

// Pieces chosen to collide a lot: shared prefixes, Turkish I forms, repeated letters,
// whitespace variants, boundaries of every sort and characters whose fold changes length.
const std::vector<std::string> kWords = {
    "a",     "aa",   "aaa",   "ali",   "Ali",  "ALİ",  "ALI",   "alı",  "veli", "VELİ",
    "selin", "Selin", "SELİN", "Sel",  "in",   "İn",   "ın",    "İ",    "I",    "ı",
    "i",     "ş",    "Ş",     "ab",    "ba",   "aba",  "bab",   "\u212A", "k",  "K",
    "ç",     "Ç",    "ö",     "2024",  "0",    "x_y",  "ğ",     "Ğ"};
// The no-break space and U+2028 are white space of several bytes, and U+0301 is a mark that
// attaches to the letter before it.
const std::vector<std::string> kGlue = {" ", "  ", "\n", "\t ", "\u00A0", "'", ".", "-", "_",
                                        "",  "(",  ")",  ",",   "\u0301", "\u2028", "²"};

// The distribution includes both ends, hence size() - 1; an empty list would wrap that around, so
// callers must pass a filled one.
std::string pick(std::mt19937& rng, const std::vector<std::string>& from) {
  return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
}

// Joins one to max_words words, with single spaces unless glue_anything is set. Glue goes only
// between words, so the caller adds any at the end.
std::string phrase(std::mt19937& rng, int max_words, bool glue_anything) {
  const int words = std::uniform_int_distribution<int>(1, max_words)(rng);
  std::string out;
  for (int w = 0; w < words; ++w) {
    if (w > 0) out += glue_anything ? pick(rng, kGlue) : std::string(" ");
    out += pick(rng, kWords);
  }
  return out;
}

// The reference result: hits grouped by entry in dictionary order, and within an entry in the
// order of find_all. An entry listed twice yields its hits twice, and the matcher has to reproduce
// that.
std::vector<Candidate> per_entry(std::string_view text, const std::vector<DictEntry>& dict) {
  std::vector<Candidate> out;
  const FoldedText folded(text);
  for (const DictEntry& e : dict) {
    const std::string key = fold_key(e.value);
    // A value that folds to nothing has no text to search for, so the matcher must yield no
    // candidates for it either.
    if (key.empty()) continue;
    for (const Span& s : folded.find_all(key)) out.push_back({s.start, s.end, 100, e.kind});
  }
  return out;
}

TEST(DictionaryMatcherRandom, SameCandidatesInTheSameOrderAsPerEntrySearch) {
  // The fixed seed repeats the same rounds on each run of a build, so the round number in a
  // failure message is enough to find the case again.
  std::mt19937 rng(20261215);
  std::size_t total_hits = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    const int pieces = std::uniform_int_distribution<int>(0, 40)(rng);
    for (int p = 0; p < pieces; ++p) text += phrase(rng, 3, true) + pick(rng, kGlue);
    std::vector<DictEntry> dict;
    const int entries = std::uniform_int_distribution<int>(1, 12)(rng);
    for (int e = 0; e < entries; ++e) {
      // Index 6 is the last of the seven kinds. Kinds are drawn apart from values, so equal values
      // can carry different kinds.
      const auto kind = kAllEntityKinds[std::uniform_int_distribution<std::size_t>(0, 6)(rng)];
      std::string value = phrase(rng, 3, round % 3 == 0);
      // Every 17th round starts its dictionary with a value of white space only.
      if (round % 17 == 0 && e == 0) value = " \t";
      dict.push_back({std::move(value), kind});
      // Repeats an earlier entry, which is not always the previous one because the repeats shift
      // the indexes: after e = 1 the list is v0, v1, v0, so e = 3 copies index 2, again v0.
      // std::vector allows pushing a reference to its own element.
      if (e > 0 && round % 5 == 0) dict.push_back(dict[static_cast<std::size_t>(e - 1)]);
    }
    const auto expected = per_entry(text, dict);
    std::vector<Candidate> actual;
    DictionaryMatcher(dict).find(FoldedText(text), actual);
    ASSERT_EQ(actual, expected) << "round " << round << " text: " << text;
    total_hits += expected.size();
  }
  // The generator must actually produce hits, or the comparison proves nothing.
  EXPECT_GT(total_hits, 10000u);
}

TEST(DictionaryMatcherRandom, ArbitraryBytes) {
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int len = std::uniform_int_distribution<int>(0, 60)(rng);
    for (int i = 0; i < len; ++i) {
      // One byte in eight on average comes from 0x80 to 0xFF. The rest are single bytes of the
      // literal, not characters: indexes 2 and 3 are the two halves of İ in UTF-8, so broken
      // sequences are common.
      text.push_back(static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng) % 8 == 0
                                           ? std::uniform_int_distribution<int>(0x80, 0xFF)(rng)
                                           : "aAİI ı\n"[std::uniform_int_distribution<int>(0, 6)(rng)]));
    }
    std::vector<DictEntry> dict;
    for (int e = 0; e < 4; ++e) {
      // Both ends are inclusive, so a slice may be empty or the whole text. It may also start or
      // end inside a character, giving the dictionary malformed values as well.
      const std::size_t a = std::uniform_int_distribution<std::size_t>(0, text.size())(rng);
      const std::size_t b = std::uniform_int_distribution<std::size_t>(a, text.size())(rng);
      dict.push_back({text.substr(a, b - a), EntityKind::Kisi});
    }
    std::vector<Candidate> actual;
    DictionaryMatcher(dict).find(FoldedText(text), actual);
    ASSERT_EQ(actual, per_entry(text, dict)) << "round " << round;
  }
}

}  // namespace
}  // namespace orvane
