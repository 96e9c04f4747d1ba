#include "masking/suffixes.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace orvane {
namespace {

// Values against the suffixes a model writes for a token, each as the model would write
// it after "[KİŞİ_1]" (read "kişi bir": it may use either reading) and as the value takes
// it. Columns: genitive, dative, accusative, locative, ablative, instrumental, plural +
// genitive, plural + ablative.
struct Row {
  const char* value;
  std::array<const char*, 8> expected;
};

constexpr std::array<const char*, 8> kModelSuffixes = {"nın", "ye", "yi", "de", "den", "yle", "lerin", "lerden"};
constexpr std::array<const char*, 8> kOtherReading = {"in", "e", "i", "de", "den", "le", "lerin", "lerden"};

TEST(Reinflect, ValuesBySuffixes) {
  const Row rows[] = {
      {"Hasan Çelik", {"in", "e", "i", "te", "ten", "le", "lerin", "lerden"}},
      {"Ayşe Yılmaz Kaya", {"nın", "ya", "yı", "da", "dan", "yla", "ların", "lardan"}},
      {"Ayşe", {"nin", "ye", "yi", "de", "den", "yle", "lerin", "lerden"}},
      {"Ahmet", {"in", "e", "i", "te", "ten", "le", "lerin", "lerden"}},
      {"İstanbul", {"un", "a", "u", "da", "dan", "la", "ların", "lardan"}},
      {"Erdoğan", {"ın", "a", "ı", "da", "dan", "la", "ların", "lardan"}},
      {"Gül Öztürk", {"ün", "e", "ü", "te", "ten", "le", "lerin", "lerden"}},
      {"Kuzu", {"nun", "ya", "yu", "da", "dan", "yla", "ların", "lardan"}},
      {"Ölçü", {"nün", "ye", "yü", "de", "den", "yle", "lerin", "lerden"}},
      {"10000000146", {"nın", "ya", "yı", "da", "dan", "yla", "ların", "lardan"}},      // yüz kırk altı
      {"0532 123 45 67", {"nin", "ye", "yi", "de", "den", "yle", "lerin", "lerden"}},  // altmış yedi
      {"2024/100", {"ün", "e", "ü", "de", "den", "le", "lerin", "lerden"}},            // yüz
      {"1234567890", {"ın", "a", "ı", "da", "dan", "la", "ların", "lardan"}},          // doksan
      {"3000", {"in", "e", "i", "de", "den", "le", "lerin", "lerden"}},                // bin
      {"4000000", {"un", "a", "u", "da", "dan", "la", "ların", "lardan"}},             // milyon
      {"Mavi Deniz Ltd. Şti.", {"nin", "ye", "yi", "de", "den", "yle", "lerin", "lerden"}},
      {"selin@ornek.com", {"un", "a", "u", "da", "dan", "la", "ların", "lardan"}},
  };
  for (const Row& row : rows) {
    for (std::size_t i = 0; i < kModelSuffixes.size(); ++i) {
      EXPECT_EQ(reinflect(row.value, kModelSuffixes[i]), row.expected[i]) << row.value << " + " << kModelSuffixes[i];
      EXPECT_EQ(reinflect(row.value, kOtherReading[i]), row.expected[i]) << row.value << " + " << kOtherReading[i];
    }
  }
}

// Longer chains keep their own order; -ki keeps its vowel; capitals stay capitals; what is
// not a run of letters is left alone.
TEST(Reinflect, ChainsCaseAndOddSuffixes) {
  struct Case {
    const char* value;
    const char* suffix;
    const char* expected;
  };
  const Case cases[] = {
      {"İstanbul", "deki", "daki"},     {"Ayşe", "ınki", "ninki"},       {"Ahmet", "dı", "ti"},
      {"Kaya", "di", "ydı"},            {"Ahmet", "ken", "ken"},         {"Kaya", "ken", "yken"},
      {"Kaya", "sız", "sız"},           {"Çelik", "siz", "siz"},         {"Hasan Çelik", "NIN", "İN"},
      {"KAYA", "E", "YA"},              {"Ahmet", "lerimizden", "lerimizden"}, {"Kaya", "lerimizden", "larımızdan"},
      {"Ayşe", "3", "3"},               {"Ayşe", "", ""},                {"Ahmet", "cı", "çi"},
  };
  for (const Case& c : cases) EXPECT_EQ(reinflect(c.value, c.suffix), c.expected) << c.value << " + " << c.suffix;
}

TEST(SpokenEnding, NumbersAreReadAloud) {
  EXPECT_EQ(spoken_ending("10000000146"), (SpokenEnding{U'ı', true, false}));    // altı
  EXPECT_EQ(spoken_ending("0"), (SpokenEnding{U'ı', false, false}));             // sıfır
  EXPECT_EQ(spoken_ending("40"), (SpokenEnding{U'ı', false, true}));             // kırk
  EXPECT_EQ(spoken_ending("Çelik."), (SpokenEnding{U'i', false, true}));
  EXPECT_EQ(spoken_ending("…"), SpokenEnding{});
}

}  // namespace
}  // namespace orvane
