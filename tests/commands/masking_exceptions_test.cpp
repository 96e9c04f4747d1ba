/*
 * Checks that a value on the exceptions list goes through masking as written, and that the list is
 * kept inside the vault. SetUp puts "Ahmet Yılmaz" in the dictionary, so the name is masked unless
 * an exception holds it back. The second test follows one text through preview, commit and count,
 * with the exception in place and after its removal.
 */
#include "command_fixture.h"

namespace orvane::testing_support {
namespace {

constexpr const char* kTckn = "10000000146";

class MaskingExceptions : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    create_vault();
    ok("dictionary_add", {{"value", "Ahmet Yılmaz"}, {"kind", "kisi"}});
  }
  Json preview(const std::string& text, const Json& conversation = nullptr) {
    return ok("masking_preview", {{"request", {{"conversationId", conversation}, {"text", text}}}});
  }
};

TEST_F(MaskingExceptions, TheListIsKeptInTheVaultTrimmedAndWithoutFoldedDuplicates) {
  EXPECT_EQ(ok("masking_exceptions_list"), Json::array());
  EXPECT_EQ(ok("masking_exceptions_add", {{"value", "  Ahmet Yılmaz "}}), nullptr);
  // The same value in another letter case or spacing is already there.
  ok("masking_exceptions_add", {{"value", "AHMET   YILMAZ"}});
  ok("masking_exceptions_add", {{"value", "Işık Hukuk"}});
  // The first spelling stays, trimmed; the later one in capitals neither replaces it nor adds an
  // entry.
  EXPECT_EQ(ok("masking_exceptions_list"), (Json{"Ahmet Yılmaz", "Işık Hukuk"}));
  EXPECT_EQ(err("masking_exceptions_add", {{"value", " \n "}}), "Maskelenmeyecek değer boş olamaz.");

  std::string stored =
      sqlcipher_query(db_path(), *keychain_hex(), "SELECT value FROM settings WHERE key = 'masking_exceptions';");
  EXPECT_NE(stored.find("Işık Hukuk"), std::string::npos) << stored;

  ok("vault_lock");
  EXPECT_EQ(err("masking_exceptions_list"), kLockedText);
  ok("vault_unlock");
  // Removal folds letters as adding does, by the Turkish rule that "I" lowers to "ı", so "ışık
  // hukuk" finds "Işık Hukuk".
  ok("masking_exceptions_remove", {{"value", "ışık hukuk"}});
  EXPECT_EQ(ok("masking_exceptions_list"), Json{"Ahmet Yılmaz"});
}

TEST_F(MaskingExceptions, PreviewCommitAndCountLeaveAnExceptedValueAsWritten) {
  // Holds three values to mask: the name twice and the number once. The count is therefore 1 under
  // the exception and 3 without it.
  const std::string text = std::string("Ahmet Yılmaz, T.C. ") + kTckn + "; vekili yine Ahmet Yılmaz.";
  std::string id = new_conversation();
  // Masked once before the exception: the value is in the conversation's table.
  ok("masking_commit", {{"request", {{"conversationId", id}, {"text", "Ahmet Yılmaz aradı."}}}});
  ASSERT_EQ(ok("mapping_table", {{"conversationId", id}}).size(), 1u);

  ok("masking_exceptions_add", {{"value", "ahmet yılmaz"}});
  Json shown = preview(text, id);
  EXPECT_EQ(shown["masked"], "Ahmet Yılmaz, T.C. [TCKN_1]; vekili yine Ahmet Yılmaz.");
  EXPECT_EQ(shown["replaced"], 1);

  Json sent = ok("masking_commit", {{"request", {{"conversationId", id}, {"text", text}}}});
  EXPECT_EQ(sent["masked"], shown["masked"]);
  Json messages = ok("message_list", {{"conversationId", id}});
  EXPECT_EQ(messages.back()["sentContent"], shown["masked"]);
  EXPECT_EQ(ok("masking_count", {{"text", text}})["count"], 1);

  // Taken off the list, the value is masked again with the conversation's own token.
  ok("masking_exceptions_remove", {{"value", "Ahmet Yılmaz"}});
  // Number 1 was given by the commit made before the exception, so the exception did not remove
  // the name from the conversation's table.
  EXPECT_EQ(preview(text, id)["masked"], "[KİŞİ_1], T.C. [TCKN_1]; vekili yine [KİŞİ_1].");
  EXPECT_EQ(ok("masking_count", {{"text", text}})["count"], 3);
}

}  // namespace
}  // namespace orvane::testing_support
