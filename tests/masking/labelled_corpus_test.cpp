// The labelled corpus of bench/masking as a gate: the current detector keeps the quality
// targets on it, and the seed detector keeps exactly the figures it has always had.
#include "../../bench/masking/labelled.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace orvane::bench {
namespace {

// The corpus is loaded on the first call and then shared by both detectors' tests. The size check
// uses EXPECT because an ASSERT can't be used in a function that returns a value.
Score score(Detector detector) {
  static const auto docs = load_labelled(ORVANE_SOURCE_DIR "/bench/masking/labelled");
  EXPECT_GE(docs.size(), 40u);
  return score_corpus(docs, detector);
}

TEST(LabelledCorpus, CurrentDetectorMeetsTheTargets) {
  const Score s = score(Detector::Current);
  const Score::Recall recall = s.total_recall();
  const Score::Precision precision = s.total_precision();
  // Without this floor an empty corpus would pass, as 0 >= 0.98 * 0 holds. With 500 spans, at
  // least 490 must be fully masked.
  ASSERT_GT(recall.spans, 400u);
  EXPECT_GE(static_cast<double>(recall.fully_masked), 0.98 * static_cast<double>(recall.spans));
  EXPECT_GE(static_cast<double>(precision.personal), 0.96 * static_cast<double>(precision.masked));
  // These labels allow no miss at all; the others count only towards the total above.
  for (Label label : {Label::Tckn, Label::Vkn, Label::Iban, Label::Tel, Label::Eposta, Label::Esas}) {
    const Score::Recall& r = s.recall.at(label);
    EXPECT_EQ(r.fully_masked, r.spans) << label_name(label);
  }
  const Score::Precision& addresses = s.precision.at(EntityKind::Adres);
  EXPECT_GE(static_cast<double>(addresses.personal), 0.95 * static_cast<double>(addresses.masked));
}

TEST(LabelledCorpus, SeedDetectorKeepsItsFigures) {
  const Score s = score(Detector::Seed);
  // Equality makes a gain fail as well as a loss. Here 508 of 761 masked spans are personal, about
  // 67 percent.
  EXPECT_EQ(s.total_recall().fully_masked, 445u);
  EXPECT_EQ(s.total_recall().partly_visible, 96u);
  EXPECT_EQ(s.total_precision().masked, 761u);
  EXPECT_EQ(s.total_precision().personal, 508u);
}

TEST(LabelledMarkup, TextSpansAndDirectives) {
  const LabelledDocument doc = parse_labelled("t", "%% sözlük kisi: Ayşe Yılmaz\n"
                                                   "%% tablo kurum: Mavi A.Ş.\n"
                                                   "%% a comment\n"
                                                   "Av. [[kisi:Ali Kaya]]'nın [[tel:0532 111 22 33]]\n");
  // The three lines starting with %% leave nothing in the text, and the brackets and labels are
  // gone as well.
  EXPECT_EQ(doc.text, "Av. Ali Kaya'nın 0532 111 22 33\n");
  ASSERT_EQ(doc.spans.size(), 2u);
  // Span offsets refer to the stripped text: "Av. " takes 4 bytes, so the name runs from 4 to 12
  // and the suffix stays outside.
  EXPECT_EQ(doc.text.substr(doc.spans[0].start, doc.spans[0].end - doc.spans[0].start), "Ali Kaya");
  EXPECT_EQ(doc.spans[1].label, Label::Tel);
  EXPECT_EQ(doc.dictionary, (std::vector<DictEntry>{{"Ayşe Yılmaz", EntityKind::Kisi}}));
  ASSERT_EQ(doc.table.size(), 1u);
  EXPECT_EQ(doc.table[0].token, "[KURUM_1]");
  // In turn: an unclosed span, an unknown label, an empty value and an unknown kind in a
  // directive.
  for (std::string_view bad : {"[[kisi:Ali", "[[insan:Ali]]", "[[kisi:]]", "%% sözlük insan: Ali\n"}) {
    EXPECT_THROW(parse_labelled("t", bad), std::runtime_error) << bad;
  }
}

TEST(LabelledScore, CountsPartialMasksAndWrongSpans) {
  // Once stripped, the name covers bytes 0 to 8 and "Mahkeme" bytes 12 to 19, which the candidates
  // below rely on.
  const LabelledDocument doc = parse_labelled("t", "[[kisi:Ali Kaya]] ve Mahkeme\n");
  Score s;
  // "Ali" masked, "Kaya" visible; "Mahkeme" masked though it is no personal datum.
  s.add(doc, {{0, 3, 50, EntityKind::Kisi}, {12, 19, 50, EntityKind::Kisi}});
  EXPECT_EQ(s.recall.at(Label::Kisi).spans, 1u);
  EXPECT_EQ(s.recall.at(Label::Kisi).fully_masked, 0u);
  EXPECT_EQ(s.recall.at(Label::Kisi).partly_visible, 1u);
  EXPECT_EQ(s.precision.at(EntityKind::Kisi).masked, 2u);
  // A mask over part of a personal span still counts as personal, so precision is 1 of 2 while
  // full recall is 0 of 1.
  EXPECT_EQ(s.precision.at(EntityKind::Kisi).personal, 1u);
}

}  // namespace
}  // namespace orvane::bench
