/*
 * Checks the way back from masked to real text: tokens in a model's answer are looked up in a
 * mapping table and replaced by their values. Each case passes an answer and a table to restore()
 * and compares the returned text, often with the count of unknown tokens. Loose spellings of a
 * token are accepted as long as they point to one value, and a suffix after the token is refitted
 * to that value. Whatever can't be resolved has to come back exactly as written.
 */
#include "masking/restore.h"

#include <gtest/gtest.h>

#include "masking/turkish.h"

namespace orvane {
namespace {

using K = EntityKind;

// The display label follows from the kind and not from the token, so "[IBAN_1]" with kind Vkn gets
// the label of Vkn.
MaskEntry entry(std::string token, std::string real, K kind) {
  return {std::move(token), std::move(real), kind, std::string(display_label(kind))};
}

// Built on first use and returned as const, so the tests share one table and none can alter it for
// another.
const MappingTable& table() {
  static const MappingTable t = MappingTable::from_entries({
      entry("[KİŞİ_1]", "Hasan Çelik", K::Kisi),
      entry("[KİŞİ_2]", "Ayşe Kaya", K::Kisi),
      entry("[TCKN_1]", "10000000146", K::Tckn),
      entry("[IBAN_1]", "TR33 0006 1005 1978 6457 8413 26", K::Vkn),
      entry("[KURUM_1]", "Mavi Deniz Ltd. Şti.", K::Kurum),
  });
  return t;
}

TEST(Restore, TheFormsModelsWriteTokensIn) {
  struct Case {
    const char* answer;
    const char* restored;
    std::size_t unknown;
  };
  const Case cases[] = {
      {"[KİŞİ_1] geldi", "Hasan Çelik geldi", 0},
      {"[Kişi_1] geldi", "Hasan Çelik geldi", 0},
      {"[KİŞİ 1] geldi", "Hasan Çelik geldi", 0},
      {"KİŞİ_1 geldi", "Hasan Çelik geldi", 0},
      {"[KISI_1] geldi", "Hasan Çelik geldi", 0},
      {"[kisi_2] ve [ İban_1 ]", "Ayşe Kaya ve TR33 0006 1005 1978 6457 8413 26", 0},
      {R"(\[KİŞİ\_1\] geldi)", "Hasan Çelik geldi", 0},
      {"**[KİŞİ_1]** geldi", "**Hasan Çelik** geldi", 0},
      {"(KİŞİ_2)", "(Ayşe Kaya)", 0},
      // Not ours, or not a token: counted when the label is one of ours, left as written.
      {"[KİŞİ_9] ve KİŞİ_3", "[KİŞİ_9] ve KİŞİ_3", 2},
      {"[MADDE_1], dosya_1, KİŞİ_12, KİŞİ_1a, [KİŞİ_1", "[MADDE_1], dosya_1, KİŞİ_12, KİŞİ_1a, [KİŞİ_1", 1},
      {"Madde 1 ve KİŞİ 1", "Madde 1 ve KİŞİ 1", 0},
  };
  // In the row expecting 1, only KİŞİ_12 counts: it must not be read as KİŞİ_1 followed by a 2.
  // The trailing letter in KİŞİ_1a and the missing bracket in the last item keep those from being
  // restored.
  for (const Case& c : cases) {
    const Restored r = restore(c.answer, table());
    EXPECT_EQ(r.text, c.restored) << c.answer;
    EXPECT_EQ(r.unknown, c.unknown) << c.answer;
  }
}

TEST(Restore, SuffixesFollowTheValue) {
  struct Case {
    const char* answer;
    const char* restored;
  };
  // The suffix is chosen by the sound of the value. [KİŞİ_1] ends in a consonant after i, so 'nın
  // becomes 'in; 10000000146 is read aloud ending in "altı", so 'den becomes 'dan. The apostrophe
  // keeps its form, straight or curly.
  const Case cases[] = {
      {"[KİŞİ_1]'nın vekili", "Hasan Çelik'in vekili"},
      {"[KİŞİ_2]'e göre", "Ayşe Kaya'ya göre"},
      {"[TCKN_1]'den", "10000000146'dan"},
      {"[KİŞİ_1]’ye", "Hasan Çelik’e"},
      {"**[KİŞİ_1]**'nın", "**Hasan Çelik**'in"},
      {"\\[KİŞİ\\_2\\]'nin", "Ayşe Kaya'nın"},
      {"[KURUM_1]'ye", "Mavi Deniz Ltd. Şti.'ye"},
      {"[KİŞİ_1]' ve", "Hasan Çelik' ve"},
      {"[KİŞİ_9]'nın", "[KİŞİ_9]'nın"},
  };
  for (const Case& c : cases) EXPECT_EQ(restore(c.answer, table()).text, c.restored) << c.answer;
}

// Two tokens that differ only in how their label is written name two values: their
// variants restore neither, the exact tokens each their own.
TEST(Restore, AnAmbiguousVariantIsLeftAlone) {
  const MappingTable t = MappingTable::from_entries({
      entry("[KİŞİ_1]", "Hasan Çelik", K::Kisi),
      entry("[KISI_1]", "Ayşe Kaya", K::Kisi),
  });
  // The first two match a token exactly. The third differs from both and fits either one, so it
  // stays and is the single unknown.
  const Restored r = restore("[KİŞİ_1], [KISI_1], [Kişi_1]", t);
  EXPECT_EQ(r.text, "Hasan Çelik, Ayşe Kaya, [Kişi_1]");
  EXPECT_EQ(r.unknown, 1u);
}

TEST(AsciiFold, CapitalsAndTurkishLetters) {
  // Dotted and dotless i, capital or small, all end as plain i, so "KİŞİ" and "KISI" become equal.
  EXPECT_EQ(ascii_fold("KİŞİ"), "kisi");
  EXPECT_EQ(ascii_fold("Kişi"), "kisi");
  EXPECT_EQ(ascii_fold("KISI"), "kisi");
  EXPECT_EQ(ascii_fold("Çağrı Öğüt"), "cagri ogut");
}

}  // namespace
}  // namespace orvane
