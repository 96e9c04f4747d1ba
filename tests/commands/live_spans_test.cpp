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

}  // namespace
}  // namespace orvane::testing_support
