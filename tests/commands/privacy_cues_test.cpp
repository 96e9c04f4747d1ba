/*
 * Covers two things that warn a user before personal data is sent: the per-conversation choice to
 * be asked first, and the count of personal values in a text. The choice is written to the vault's
 * settings under a list of conversation ids, so the tests read it back after a lock and after a
 * deletion. The count is taken with masking off and on, and must store nothing.
 */
#include "command_fixture.h"

namespace orvane::testing_support {
namespace {

class PrivacyCues : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    create_vault();
  }
  bool asks(const std::string& id) {
    return ok("conversation_prefs_get", {{"conversationId", id}})["askBeforeSend"].get<bool>();
  }
  void set_asks(const std::string& id, bool ask) {
    EXPECT_EQ(ok("conversation_prefs_set", {{"conversationId", id}, {"askBeforeSend", ask}}), nullptr);
  }
};

TEST_F(PrivacyCues, NotAskingIsKeptPerConversationAndSurvivesALock) {
  std::string a = new_conversation("Kira");
  std::string b = new_conversation("İşçilik");
  EXPECT_TRUE(asks(a));
  set_asks(a, false);
  EXPECT_FALSE(asks(a));
  EXPECT_TRUE(asks(b));
  // The vault-wide switch is a separate thing and stays on.
  EXPECT_TRUE(ok("masking_settings_get")["askBeforeSend"].get<bool>());

  ok("vault_lock");
  EXPECT_EQ(err("conversation_prefs_get", {{"conversationId", a}}), kLockedText);
  ok("vault_unlock");
  // Read from the reopened vault, so the choice was saved and not just held in memory.
  EXPECT_FALSE(asks(a));
  set_asks(a, true);
  EXPECT_TRUE(asks(a));
}

TEST_F(PrivacyCues, ADeletedConversationLeavesNothingBehind) {
  std::string a = new_conversation("Kira");
  std::string b = new_conversation("İşçilik");
  set_asks(a, false);
  ok("conversation_delete", {{"conversationId", a}});
  // Set after the deletion, so the stored list has one entry to show; an id left over from the
  // deleted conversation would stand beside it.
  set_asks(b, false);
  std::string stored = sqlcipher_query(db_path(), *keychain_hex(),
                                       "SELECT value FROM settings WHERE key = 'conversations_without_preview';");
  // The shell prints "ok" for the key first.
  EXPECT_TRUE(stored.ends_with("\n[\"" + b + "\"]\n")) << stored;
  EXPECT_EQ(stored.find(a), std::string::npos);
  EXPECT_EQ(err("conversation_prefs_set", {{"conversationId", a}, {"askBeforeSend", false}}), "sohbet bulunamadı");
}

TEST_F(PrivacyCues, CountsPersonalValuesWithMaskingOffAndStoresNothing) {
  ok("dictionary_add", {{"value", "Ahmet Yılmaz"}, {"kind", "kisi"}});
  Json settings = ok("masking_settings_get");
  settings["enabled"] = false;
  ok("masking_settings_set", {{"settings", settings}});
  std::string id = new_conversation();
  const std::string text = "Müvekkil Ahmet Yılmaz, T.C. kimlik no 10000000146.";
  // The dictionary name and the identity number make two, although masking is switched off.
  EXPECT_EQ(ok("masking_count", {{"text", text}})["count"], 2);
  EXPECT_EQ(ok("masking_count", {{"text", "Merhaba"}})["count"], 0);
  EXPECT_EQ(ok("mapping_table", {{"conversationId", id}}), Json::array());
  // The rules still count: a switched-off kind is not found.
  settings["rules"]["tckn"] = false;
  ok("masking_settings_set", {{"settings", settings}});
  // The number's rule is off, so only the name is left.
  EXPECT_EQ(ok("masking_count", {{"text", text}})["count"], 1);
  // Switched on again: the same count from the engine the masking commands use.
  settings["enabled"] = true;
  ok("masking_settings_set", {{"settings", settings}});
  EXPECT_EQ(ok("masking_count", {{"text", text}})["count"], 1);
}

}  // namespace
}  // namespace orvane::testing_support
