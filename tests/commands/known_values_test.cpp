// An answer that comes back is masked again against the conversation's table: its values
// in any of the forms an answer writes them in.
#include <gtest/gtest.h>

#include "commands/known_values.h"

namespace orvane::commands {
namespace {

// The first name is a prefix of the second, so a mask that took the shorter one first would leave
// "[KİŞİ_1] Demir". The IBAN is filed under Vkn and the e-mail under Tel, so the kind alone does
// not tell a value's shape.
MappingTable table() {
  return MappingTable::from_entries({
      {"[KİŞİ_1]", "Ayşe Yılmaz", EntityKind::Kisi, "Kişi"},
      {"[KİŞİ_2]", "Ayşe Yılmaz Demir", EntityKind::Kisi, "Kişi"},
      {"[TCKN_1]", "10000000146", EntityKind::Tckn, "TCKN"},
      {"[VKN_1]", "TR33 0006 1005 1978 6457 8413 26", EntityKind::Vkn, "VKN"},
      {"[TEL_1]", "0532 123 45 67", EntityKind::Tel, "Telefon"},
      {"[TEL_2]", "ayse.yilmaz@ornek.com.tr", EntityKind::Tel, "Telefon"},
  });
}

TEST(KnownValues, EachValueInTheFormsAnAnswerWritesItIn) {
  struct Case {
    const char* text;
    const char* masked;
  };
  // Letter case, spacing and phone prefixes may differ from the table, but a match must end at a
  // word or number boundary: "Yılmazer" stays, and so does 2100000001460, which is 10000000146
  // with a 2 before it and a 0 after.
  const Case cases[] = {
      {"Ayşe Yılmaz geldi.", "[KİŞİ_1] geldi."},
      {"AYŞE YILMAZ ve ayşe  yılmaz", "[KİŞİ_1] ve [KİŞİ_1]"},
      {"Ayşe Yılmaz Demir imzaladı.", "[KİŞİ_2] imzaladı."},
      {"Ayşe Yılmazer başka biridir.", "Ayşe Yılmazer başka biridir."},
      {"T.C. 100 000 001 46 numaralı", "T.C. [TCKN_1] numaralı"},
      {"kimlik no: 10000000146.", "kimlik no: [TCKN_1]."},
      {"2100000001460 başka bir sayıdır", "2100000001460 başka bir sayıdır"},
      {"IBAN: tr330006100519786457841326", "IBAN: [VKN_1]"},
      {"Tel: +90 (532) 123-45-67, 05321234567 ya da 532 123 45 67",
       "Tel: [TEL_1], [TEL_1] ya da [TEL_1]"},
      {"E-posta: Ayse.Yilmaz@Ornek.com.tr", "E-posta: [TEL_2]"},
  };
  const MappingTable known = table();
  // The input is printed on a mismatch, since all rows share this one line.
  for (const Case& c : cases) EXPECT_EQ(mask_known_values(c.text, known), c.masked) << c.text;
}

}  // namespace
}  // namespace orvane::commands
