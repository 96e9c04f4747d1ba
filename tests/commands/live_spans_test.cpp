#include "command_fixture.h"

namespace orvane::testing_support {
namespace {

class LiveSpans : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    create_vault();
    ok("dictionary_add", {{"value", "Ahmet Yılmaz"}, {"kind", "kisi"}});
  }
  static Json span(int start, int end, const char* kind) { return {{"start", start}, {"end", end}, {"kind", kind}}; }
};

// Offsets count UTF-16 units as the page does: "Ş" is one, the emoji (four UTF-8 bytes) two.
TEST_F(LiveSpans, SpansAreInUtf16UnitsWithExceptionsAppliedAndNothingStored) {
  const std::string text = "Ş🙂 10000000146 ve Ahmet Yılmaz.";
  const std::string conversation = ok("conversation_create", {{"title", "Dava"}}).get<std::string>();
  EXPECT_EQ(ok("masking_spans", {{"conversationId", conversation}, {"text", text}}),
            (Json{span(4, 15, "tckn"), span(19, 31, "kisi")}));
  EXPECT_EQ(ok("mapping_table", {{"conversationId", conversation}}), Json::array());

  ok("masking_exceptions_add", {{"value", "ahmet yılmaz"}});
  EXPECT_EQ(ok("masking_spans", {{"text", text}}), Json{span(4, 15, "tckn")});

  ok("vault_lock");
  EXPECT_EQ(err("masking_spans", {{"text", text}}), kLockedText);
}

// A part of the draft asked about alone: the names marked elsewhere in the draft come as
// `known`, and a part of one of them ("Kaya", a word as well as a surname) is marked as it
// is in the whole draft.
TEST_F(LiveSpans, NamesKnownFromTheRestOfTheDraftCount) {
  const std::string part = "Kaya dün geldi.";
  const Json in_whole = ok("masking_spans", {{"text", "Davacı Ayşe Kaya vekili.\n" + part}});
  // 25 UTF-16 units before the part.
  ASSERT_EQ(in_whole.back(), span(25, 29, "kisi")) << in_whole.dump();
  EXPECT_EQ(ok("masking_spans", {{"text", part}, {"known", {"Ayşe Kaya"}}}), Json{span(0, 4, "kisi")});
  EXPECT_EQ(ok("masking_spans", {{"text", part}, {"known", Json::array()}}), Json::array());
  EXPECT_EQ(ok("masking_spans", {{"text", part}}), Json::array());
}

// The dictionary's names sent as known (as a long draft sends them, in any case) find what
// they find without being sent: the dictionary finds them and their parts already.
TEST_F(LiveSpans, KnownNamesTheDictionaryHoldsChangeNothing) {
  const std::string part = "Yılmaz dün geldi; AHMET YILMAZ'ın vekili ile Ayşe Kaya konuştu.";
  const Json alone = ok("masking_spans", {{"text", part}});
  ASSERT_EQ(alone.front(), span(0, 6, "kisi")) << alone.dump();
  EXPECT_EQ(ok("masking_spans", {{"text", part}, {"known", {"AHMET YILMAZ", "Ahmet Yılmaz"}}}), alone);
  // A name it does not hold still counts.
  const Json with_other = ok("masking_spans", {{"text", "Kaya geldi."}, {"known", {"AHMET YILMAZ", "Ayşe Kaya"}}});
  EXPECT_EQ(with_other, Json{span(0, 4, "kisi")});
}

}  // namespace
}  // namespace orvane::testing_support
