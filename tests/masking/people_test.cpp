#include "masking/people.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "masking/turkish.h"

namespace orvane {
namespace {

TEST(NameWords, TitlesAndShortWordsAreNoPartOfAName) {
  EXPECT_EQ(name_words("Av. Elif Nur KARATAŞ"), (std::vector<std::string>{"elif", "nur", "karataş"}));
  EXPECT_EQ(name_words("İSMAİL IŞIK"), (std::vector<std::string>{"ismail", "ışık"}));
  EXPECT_EQ(name_words("Ali Ak"), (std::vector<std::string>{"ali"}));
}

// The people index reads a name's words from its folded key: the words must be those of
// the name as written, folded.
TEST(NameWords, TheFoldedNameHasTheNamesWords) {
  const std::string cases[] = {
      "Ayşe Yılmaz",
      "İSMAİL IŞIK",
      "  Elif   Nur\tKARATAŞ ",
      "Zeynep (Özdemir) Arslan",
      "Yılmaz'ın Oğlu Kerem",
      "I\xCC\x87span Kaya",          // I and a combining dot above
      "\xC7\x84" "emal \xC7\x87ubi\xC4\x87",  // titlecase digraphs Ǆ, Ǉ
      "ΣΩΚΡΑΤΗΣ Παπαδόπουλος",
      "R2D2 Robotçu 3ncü",
      "Mehmet\xC2\xA0" "Can Öz",      // a no-break space
      "\xE2\x85\xA0" "ter Adam",      // Roman numeral one
  };
  for (const std::string& name : cases) EXPECT_EQ(name_words(fold_key(name)), name_words(name)) << name;
}

}  // namespace
}  // namespace orvane
