// Opening the vault: the pause after repeated wrong unlocks, the core's idle lock, and
// one keychain item per vault (with the first release's single item moved on).
#include "command_fixture.h"

namespace orvane::testing_support {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

using VaultAccess = CommandTest;

std::string wait_text(int s) {
  return "Çok fazla hatalı deneme. " + std::to_string(s) + " saniye sonra yeniden deneyin.";
}

TEST_F(VaultAccess, WrongUnlocksCostAGrowingPause) {
  const std::string phrase = create_vault({{"password", "doğru parola"}});
  ok("vault_lock");
  // Four free tries, then 1, 2, 4, 8, 16 and at most 30 seconds after each failure.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(err("vault_unlock_with_password", {{"password", "yanlış"}}), kWrongKeyText);
    EXPECT_EQ(ok("vault_status")["unlockWaitSeconds"], 0);
  }
  for (int pause : {1, 2, 4, 8, 16, 30, 30}) {
    SCOPED_TRACE(pause);
    EXPECT_EQ(err("vault_unlock_with_password", {{"password", "yanlış"}}), kWrongKeyText);
    EXPECT_EQ(ok("vault_status")["unlockWaitSeconds"], pause);
    // Refused while the pause runs, even with the right password; that costs nothing.
    EXPECT_EQ(err("vault_unlock_with_password", {{"password", "doğru parola"}}), wait_text(pause));
    EXPECT_EQ(err("vault_unlock_with_recovery_phrase", {{"phrase", phrase}}), wait_text(pause));
    advance(seconds(pause) - std::chrono::milliseconds(1));
    EXPECT_EQ(ok("vault_status")["unlockWaitSeconds"], 1);
    advance(std::chrono::milliseconds(1));
    EXPECT_EQ(ok("vault_status")["unlockWaitSeconds"], 0);
  }
  // A success ends it: the next wrong password is free again.
  ok("vault_unlock_with_password", {{"password", "doğru parola"}});
  ok("vault_lock");
  EXPECT_EQ(err("vault_unlock_with_password", {{"password", "yanlış"}}), kWrongKeyText);
  EXPECT_EQ(ok("vault_status")["unlockWaitSeconds"], 0);
}

// Another vault's phrase counts as a wrong key; a mistyped phrase (caught before any key
// is tried) does not.
TEST_F(VaultAccess, OnlyWrongKeysCount) {
  create_vault({{"password", "doğru parola"}});
  ok("vault_lock");
  const std::string other = "legal winner thank year wave sausage worth useful legal winner thank yellow";
  for (int i = 0; i < 10; ++i) err("vault_unlock_with_recovery_phrase", {{"phrase", "legal winner"}});
  EXPECT_EQ(ok("vault_status")["unlockWaitSeconds"], 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(err("vault_unlock_with_recovery_phrase", {{"phrase", other}}), kWrongKeyText);
  EXPECT_EQ(ok("vault_status")["unlockWaitSeconds"], 1);
}

TEST_F(VaultAccess, IdleVaultIsLockedBeforeTheNextCommand) {
  create_vault();
  ok("vault_set_auto_lock", {{"minutes", 5}});
  // Activity keeps it open: each command restarts the count.
  for (int i = 0; i < 3; ++i) {
    advance(std::chrono::minutes(5) - seconds(1));
    EXPECT_EQ(ok("conversation_list"), Json::array());
  }
  advance(std::chrono::minutes(5));
  EXPECT_EQ(err("conversation_list"), kLockedText);
  EXPECT_EQ(ok("vault_status")["unlocked"], false);
  // "Kapalı" (0): never.
  ok("vault_unlock");
  ok("vault_set_auto_lock", {{"minutes", 0}});
  advance(std::chrono::hours(30));
  EXPECT_EQ(ok("conversation_list"), Json::array());
}

// Two data directories with keychain vaults: creating the second leaves the first's key
// alone, and each opens from its own item.
TEST_F(VaultAccess, EveryVaultHasItsOwnKeychainItem) {
  create_vault();
  ok("vault_lock");
  for (const Answer& answer : run_elsewhere(root / "other", {{"vault_create", Json::object()},
                                                           {"vault_lock", Json::object()},
                                                           {"vault_unlock", Json::object()}})) {
    EXPECT_TRUE(answer.ok) << answer.value.dump();
  }
  EXPECT_EQ(keychain_items().size(), 2u);
  EXPECT_EQ(ok("vault_unlock"), nullptr);
}

// A keychain vault made by the first release: a key file without an id and one item
// without a vault attribute. It opens, and is moved to its own item on that unlock.
TEST_F(VaultAccess, FirstReleaseVaultOpensAndMovesToItsOwnItem) {
  create_vault();
  const std::string hex = keychain_hex().value();
  ok("vault_lock");
  delete_keychain_item();
  const std::string store_legacy = "printf %s " + hex + " | secret-tool store --label=eski service '" +
                                   services->keychain.service + "' account '" + services->keychain.account + "'";
  ASSERT_EQ(std::system(store_legacy.c_str()), 0);
  write_file(key_path(), "{\n  \"mode\": \"keychain\"\n}");

  EXPECT_EQ(ok("vault_unlock"), nullptr);
  EXPECT_TRUE(Json::parse(read_file(key_path())).contains("vault"));
  EXPECT_EQ(keychain_items(), std::vector<std::string>{hex});
  EXPECT_EQ(keychain_hex(), hex);
  ok("vault_lock");
  EXPECT_EQ(ok("vault_unlock"), nullptr);
}

}  // namespace
}  // namespace orvane::testing_support
