/*
 * Checks what the detector reports for a text: the matched characters, their kind and a
 * confidence, in text order. The Detect tests go through hits() with an optional dictionary and
 * set of enabled kinds and compare the whole list, so a surplus hit fails like a missing one.
 * Where dictionary, identifier, company, address and name matches compete for the same characters,
 * the higher confidence decides. The overlap rule and the stopword rule are also tested directly,
 * the first against a plain reference on random spans.
 */
#include "masking/detect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

#include "helpers.h"

namespace orvane {
namespace {

using testing::all_kinds;
using testing::Hit;
using testing::hits;
using K = EntityKind;

// Each text that yields nothing has a twin, one change away, that yields the hit: an
// empty result must come from the rule, not from a detector that finds nothing at all.
TEST(Detect, NothingToFindNextToItsTwin) {
  struct Case {
    std::string nothing;
    std::vector<DictEntry> dictionary;
    // Applies to the first text; the twin runs with all kinds. In the fourth row both texts are
    // the same, so the empty set alone silences the detector.
    KindSet enabled;
    std::string twin;
    std::vector<Hit> twin_hits;
  };
  const Case cases[] = {
      {"", {{"Selin", K::Kisi}}, all_kinds(), "Selin", {{"Selin", K::Kisi, 100}}},
      {"bugün hava çok güzel, dosyayı yarın gönderirim.", {}, all_kinds(),
       "bugün Selin Aydemir geldi.", {{"Selin Aydemir", K::Kisi, 30}}},
      {" \n\t\u00A0 ", {}, all_kinds(), " \n10000000146\t", {{"10000000146", K::Tckn, 90}}},
      {"Selin Aydemir 10000000146", {}, {}, "Selin Aydemir 10000000146",
       {{"Selin Aydemir", K::Kisi, 30}, {"10000000146", K::Tckn, 90}}},
      // Two spaces between the groups are no IBAN; one space is.
      {"TR33  0006  1005  1978  6457  8413  26", {}, all_kinds(), "TR33 0006 1005 1978 6457 8413 26",
       {{"TR33 0006 1005 1978 6457 8413 26", K::Vkn, 85}}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(hits(c.nothing, c.dictionary, c.enabled).empty()) << c.nothing;
    EXPECT_EQ(hits(c.twin, c.dictionary, all_kinds()), c.twin_hits) << c.twin;
  }
}

TEST(Detect, IdentifierTable) {
  struct Case {
    std::string text;
    std::vector<Hit> expected;
  };
  // An IBAN is reported as Vkn and an e-mail as Tel, so the confidence tells them from a tax
  // number (85, 80) and a phone (78, 75). The check digits of 10000000146: positions 1, 3, 5, 7
  // and 9 add up to 2, and 2 * 7 less the 0 from positions 2 to 8 is 14, hence the tenth digit 4;
  // the first ten add up to 6, the last digit.
  const Case cases[] = {
      {"TC: 10000000146.", {{"10000000146", K::Tckn, 90}}},
      {"TC: 12345678951", {}},                                 // wrong check digits
      {"VKN 1234567890", {{"1234567890", K::Vkn, 80}}},
      {"VKN 1234567891", {}},
      {"12345678950", {{"12345678950", K::Tckn, 90}}},        // never a VKN
      {"no 1205321234567", {{"05321234567", K::Tel, 75}}},    // no leading boundary on phones
      {"IBAN: TR33 0006 1005 1978 6457 8413 26",
       {{"TR33 0006 1005 1978 6457 8413 26", K::Vkn, 85}}},
      {"TR330006100519786457841326", {{"TR330006100519786457841326", K::Vkn, 85}}},
      {"TR61 0006 1005 1978 6457 ABCD 26", {{"TR61 0006 1005 1978 6457 ABCD 26", K::Vkn, 85}}},
      {"TR61 0006 1005 1978 6457 abcd 26", {}},
      {"TR34 0006 1005 1978 6457 8413 26", {}},                // check digits wrong
      {"selin.aydemir@ornek.com.tr yazdı", {{"selin.aydemir@ornek.com.tr", K::Tel, 78}}},
      {"0532 123 45 67", {{"0532 123 45 67", K::Tel, 75}}},
      {"+90 (532) 123-45-67", {{"+90 (532) 123-45-67", K::Tel, 75}}},
      {"0(532)1234567", {{"0(532)1234567", K::Tel, 75}}},
      {"2024/187 E.", {{"2024/187", K::Esas, 70}}},
      {"2023 / 1", {{"2023 / 1", K::Esas, 70}}},
      {"2019/2020", {}},
      {"2019 / 2020", {}},
      {"2019/20201", {{"2019/20201", K::Esas, 70}}},
      {"1899/12", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(hits(c.text), c.expected) << c.text;
}

TEST(Detect, EmailsAfterFailedCandidates) {
  EXPECT_EQ(hits("a@b x@ @@ ali@ornek.com"), (std::vector<Hit>{{"ali@ornek.com", K::Tel, 78}}));
  EXPECT_EQ(hits("ali@ornek.com,veli@ornek.org"),
            (std::vector<Hit>{{"ali@ornek.com", K::Tel, 78}, {"veli@ornek.org", K::Tel, 78}}));
  EXPECT_EQ(hits("ali@x@ornek.com"), (std::vector<Hit>{{"x@ornek.com", K::Tel, 78}}));
  // The ş is not accepted in the local part, but the dot after it is, so the hit starts with the
  // dot.
  EXPECT_EQ(hits("ş.ali@ornek.co"), (std::vector<Hit>{{".ali@ornek.co", K::Tel, 78}}));
}

TEST(Detect, CheckedIdentifierBeatsEmail) {
  // The address is longer and contains the number, but 90 beats 78; the losing candidate is
  // dropped whole, so nothing covers @ornek.com.
  EXPECT_EQ(hits("10000000146@ornek.com"), (std::vector<Hit>{{"10000000146", K::Tckn, 90}}));
}

TEST(Detect, DictionaryHitsAreCaseInsensitiveWholeWords) {
  const std::vector<DictEntry> dict = {{"selin aydemir", K::Kisi}};
  EXPECT_EQ(hits("SELİN AYDEMİR geldi", dict),
            (std::vector<Hit>{{"SELİN AYDEMİR", K::Kisi, 100}}));
  EXPECT_EQ(hits("Selin Aydemir geldi", dict),
            (std::vector<Hit>{{"Selin Aydemir", K::Kisi, 100}}));
  EXPECT_EQ(hits("SELİN AYDEMİR'in", dict), (std::vector<Hit>{{"SELİN AYDEMİR", K::Kisi, 100}}));
  // No whole-word hit: both are still capitalised runs.
  EXPECT_EQ(hits("Selin Aydemirler", dict),
            (std::vector<Hit>{{"Selin Aydemirler", K::Kisi, 30}}));
  EXPECT_EQ(hits("SELIN AYDEMIR", dict), (std::vector<Hit>{{"SELIN AYDEMIR", K::Kisi, 30}}));
  EXPECT_EQ(hits("Selin\n  Aydemir", dict), (std::vector<Hit>{{"Selin\n  Aydemir", K::Kisi, 100}}));
}

TEST(Detect, DictionaryTies) {
  // Same value, two kinds: the first entry wins.
  EXPECT_EQ(hits("Selin", {{"Selin", K::Kurum}, {"selin", K::Kisi}}),
            (std::vector<Hit>{{"Selin", K::Kurum, 100}}));
  // The longer entry wins where both fit; the shorter one still masks a lone Selin.
  EXPECT_EQ(hits("Selin Aydemir ile Selin", {{"Selin", K::Kisi}, {"Selin Aydemir", K::Kisi}}),
            (std::vector<Hit>{{"Selin Aydemir", K::Kisi, 100}, {"Selin", K::Kisi, 100}}));
  // An entry that folds to nothing contributes nothing.
  EXPECT_TRUE(hits("a b", {{" \t", K::Kisi}}).empty());
}

TEST(Detect, DictionaryBeatsEverything) {
  // Both entries occur in the text but end or start inside the digit run, so neither is a whole
  // word and the number stands with 90.
  EXPECT_EQ(hits("No: 10000000146", {{"No: 1000", K::Adres}, {"0146", K::Esas}}),
            (std::vector<Hit>{{"10000000146", K::Tckn, 90}}));
  EXPECT_EQ(hits("Kimlik 10000000146 kayıtlı", {{"kimlik 10000000146", K::Kurum}}),
            (std::vector<Hit>{{"Kimlik 10000000146", K::Kurum, 100}}));
}

TEST(Detect, Names) {
  struct Case {
    std::string text;
    std::vector<Hit> expected;
  };
  // A title before the name gives 55 and lets a single word count; without one a run needs two
  // words and gets 30. Stopwords cut a run: İSTANBUL folds to istanbul and leaves a lone Selin, so
  // nothing, whereas ISTANBUL folds to ıstanbul and stays. A run also ends after three words: five
  // capitalised words in a row give a name of three and one of two.
  const Case cases[] = {
      {"Sayın Selin Aydemir", {{"Selin Aydemir", K::Kisi, 55}}},
      {"Av. Mehmet Ali Kaya", {{"Mehmet Ali Kaya", K::Kisi, 55}}},
      {"Dr. Selin", {{"Selin", K::Kisi, 55}}},
      {"Ankara Asliye Hukuk Mahkemesi", {}},
      {"Selin Aydemir Ankara", {{"Selin Aydemir", K::Kisi, 30}}},
      {"Mahkemesi Davanın Selin", {{"Davanın Selin", K::Kisi, 30}}},
      {"Selin ISTANBUL", {{"Selin ISTANBUL", K::Kisi, 30}}},
      {"Selin İSTANBUL", {}},
      {"Selin", {}},
      {"Ahmet Veli Kaya Mehmet Öz", {{"Ahmet Veli Kaya", K::Kisi, 30}, {"Mehmet Öz", K::Kisi, 30}}},
      {"Ocak Ayşe Demir", {{"Ayşe Demir", K::Kisi, 30}}},
      {"Dava Konusu Selin", {{"Konusu Selin", K::Kisi, 30}}},  // konu is short: exact only
  };
  for (const Case& c : cases) EXPECT_EQ(hits(c.text), c.expected) << c.text;
}

TEST(Detect, CompaniesAndAddresses) {
  EXPECT_EQ(hits("Mavi Deniz Ltd. Şti. ile"),
            (std::vector<Hit>{{"Mavi Deniz Ltd. Şti.", K::Kurum, 60}}));
  EXPECT_EQ(hits("Orvane Yazılım A.Ş."), (std::vector<Hit>{{"Orvane Yazılım A.Ş.", K::Kurum, 60}}));
  EXPECT_EQ(hits("Kaya Anonim Şirketi"), (std::vector<Hit>{{"Kaya Anonim Şirketi", K::Kurum, 60}}));
  EXPECT_EQ(hits("Atatürk Mah. Cumhuriyet Cad. No: 12/3"),
            (std::vector<Hit>{{"Atatürk Mah.", K::Adres, 45}, {"Cumhuriyet Cad. No: 12/3", K::Adres, 45}}));
  // Addresses are off by this detector's defaults.
  EXPECT_EQ(hits("Atatürk Mah. Cumhuriyet Cad. No: 12/3", {}, enabled_kinds(seed_default_rules())),
            (std::vector<Hit>{{"Atatürk Mah", K::Kisi, 30}}));
  EXPECT_EQ(hits("Lale Sokak yakınında No 5", {}, {K::Adres}),
            (std::vector<Hit>{{"Lale Sokak yakınında No 5", K::Adres, 45}}));
}

TEST(Detect, DisabledKindsNeverHideEnabledOnes) {
  const std::vector<DictEntry> dict = {{"Mavi Deniz", K::Kisi}};
  EXPECT_EQ(hits("Mavi Deniz Ltd. Şti.", dict), (std::vector<Hit>{{"Mavi Deniz", K::Kisi, 100}}));
  KindSet no_names = all_kinds();
  no_names.erase(K::Kisi);
  // The dictionary hit would win with 100 against 60, so the disabled kind has to drop out before
  // overlaps are settled; otherwise the company would be lost with it.
  EXPECT_EQ(hits("Mavi Deniz Ltd. Şti.", dict, no_names),
            (std::vector<Hit>{{"Mavi Deniz Ltd. Şti.", K::Kurum, 60}}));
  EXPECT_TRUE(hits("Sayın Selin Aydemir", dict, no_names).empty());
  // Disabling vkn stops IBANs too; disabling tel stops e-mails.
  EXPECT_TRUE(hits("TR330006100519786457841326 1234567890", {}, {K::Tckn, K::Tel}).empty());
  EXPECT_TRUE(hits("ali@ornek.com", {}, {K::Vkn}).empty());
}

TEST(ResolveOverlaps, OrderAndTies) {
  const std::vector<Candidate> in = {
      {0, 5, 30, K::Kisi},  {3, 8, 55, K::Kisi},  {8, 10, 30, K::Kisi},
      {12, 14, 70, K::Esas}, {12, 14, 70, K::Tel}, {10, 20, 45, K::Adres},
  };
  // Spans are half-open. The first {12, 14} goes in with 70 and shuts out its equal and the longer
  // {10, 20} at 45; {3, 8} at 55 shuts out {0, 5}. {8, 10} survives because it starts where {3, 8}
  // ends. The result is in order of start, not of trust.
  EXPECT_EQ(resolve_overlaps(in), (std::vector<Candidate>{
                                      {3, 8, 55, K::Kisi},
                                      {8, 10, 30, K::Kisi},  // touching is no overlap
                                      {12, 14, 70, K::Esas},  // pushed first
                                  }));
  EXPECT_TRUE(resolve_overlaps({}).empty());
}

// Long spans and spans across the positions' 64-bit words, against the plain definition:
// in order of trust, a candidate is kept when it overlaps no candidate kept before it.
TEST(ResolveOverlaps, MatchesThePlainDefinitionOnLongTexts) {
  std::mt19937 random(20261216);
  for (int round = 0; round < 200; ++round) {
    std::vector<Candidate> in;
    const std::size_t count = 1 + random() % 60;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t start = random() % 400;
      // Each fifth span, from the first on, may reach 150 positions: one from 60 to 210 touches
      // four 64-bit words, 0 to 3.
      const std::size_t length = 1 + random() % (i % 5 == 0 ? 150 : 12);
      // Gives 30, 40, 50 or 60, so equal confidences are frequent and the tie rules get exercised.
      const auto trust = static_cast<std::uint8_t>(30 + random() % 4 * 10);
      in.push_back({start, start + length, trust, i % 2 == 0 ? K::Kisi : K::Adres});
    }
    std::vector<Candidate> order = in;
    // Higher confidence first, then the longer span, then the earlier start. The sort must be
    // stable: full ties keep the input order, which the alternating kinds make visible.
    std::stable_sort(order.begin(), order.end(), [](const Candidate& a, const Candidate& b) {
      if (a.confidence != b.confidence) return a.confidence > b.confidence;
      if (a.end - a.start != b.end - b.start) return a.end - a.start > b.end - b.start;
      return a.start < b.start;
    });
    std::vector<Candidate> expected;
    for (const Candidate& c : order) {
      if (std::ranges::none_of(expected, [&](const Candidate& k) { return k.start < c.end && c.start < k.end; })) {
        expected.push_back(c);
      }
    }
    std::ranges::sort(expected, [](const Candidate& a, const Candidate& b) { return a.start < b.start; });
    ASSERT_EQ(resolve_overlaps(in), expected) << "round " << round;
  }
}

TEST(Detect, SharedPatternsAcrossThreads) {
  const std::string text = "Sayın Selin Aydemir (TC 10000000146) 2024/187 ali@ornek.com";
  const auto expected = hits(text);
  ASSERT_EQ(expected.size(), 4u);
  std::vector<std::thread> threads;
  // Each thread writes its own int; elements of a vector<bool> could share a byte and race.
  std::vector<int> equal(4, 0);
  for (int t = 0; t < 4; ++t) {
    // t is copied because the loop goes on changing it while the thread runs; the rest is captured
    // by reference and outlives the join.
    threads.emplace_back([&, t] {
      int ok = 1;
      for (int i = 0; i < 200; ++i) ok &= hits(text) == expected ? 1 : 0;
      equal[static_cast<std::size_t>(t)] = ok;
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(equal, (std::vector<int>{1, 1, 1, 1}));
}

// The words come in already folded. A short stem such as dava must match exactly, while a longer
// one also matches as a prefix, as in "istanbul'da".
TEST(Stopwords, StemsAndPrefixes) {
  EXPECT_TRUE(is_stopword("mahkemesi"));
  EXPECT_TRUE(is_stopword("dava"));
  EXPECT_FALSE(is_stopword("davanın"));  // dava has four characters: exact only
  EXPECT_TRUE(is_stopword("istanbul'da"));
  EXPECT_FALSE(is_stopword("ıstanbul"));
  EXPECT_TRUE(is_stopword("şubat"));
  EXPECT_TRUE(is_stopword("sayın"));
  EXPECT_FALSE(is_stopword("selin"));
  // Long words: only prefixes as long as a stem can match, and they still do.
  EXPECT_TRUE(is_stopword("başsavcılıkta" + std::string(100000, 'x')));  // the longest stem
  EXPECT_FALSE(is_stopword("başsavcılığı"));  // k softened to ğ: no longer the stem
  EXPECT_FALSE(is_stopword("x" + std::string(100000, 'a')));
  EXPECT_TRUE(is_stopword("no"));
  EXPECT_FALSE(is_stopword("nox"));
}

TEST(Detect, VeryLongWords) {
  const std::string longword = "Mahkeme" + std::string(200000, 'x');
  // The long word starts with a stopword stem, so it is cut and a lone Selin is left, which is no
  // name.
  EXPECT_TRUE(hits("Selin " + longword).empty());
  const std::string name = "A" + std::string(200000, 'b');
  EXPECT_EQ(hits("Sayın " + name), (std::vector<Hit>{{name, K::Kisi, 55}}));
}

}  // namespace
}  // namespace orvane
