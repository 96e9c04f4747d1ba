// Copies of the raw vault key in the real Secret Service. Whatever happened to the key
// file before (lost, damaged, a restore over it, copies written under earlier ids), once
// a master password is set, or a restore has replaced the vault, no item anywhere holds
// the raw key, and the vault opens the way its owner chose.
#include "command_fixture.h"

namespace orvane::testing_support {
namespace {

namespace fs = std::filesystem;

class KeyCopies : public CommandTest {
 protected:
  bool some_item_holds(const std::string& hex) {
    for (const std::string& secret : keychain_items()) {
      if (secret == hex) return true;
    }
    return false;
  }
  // An item written behind the program's back, as an earlier run of it would have.
  void plant(const std::string& vault_id, const std::string& hex) {
    ASSERT_TRUE(real_store->set_secret({services->keychain.service, services->keychain.account, vault_id}, hex));
  }
};

constexpr const char* kOldId = "0123456789abcdef0123456789abcdef";

// Each case starts from an open keychain-mode vault (its phrase and raw key given) and
// ends with the master password "yeni parola 1" set; then no item holds the key and the
// password opens the vault.
TEST_F(KeyCopies, NoItemHoldsTheKeyOnceAPasswordIsSet) {
  enum class Before { LostKeyFile, DamagedKeyFile, CopiesUnderOtherIds };
  const std::pair<const char*, Before> cases[] = {
      {"key file lost, vault reopened with the phrase", Before::LostKeyFile},
      {"key file damaged, vault reopened with the phrase", Before::DamagedKeyFile},
      {"copies under earlier ids", Before::CopiesUnderOtherIds},
  };
  for (const auto& [name, before] : cases) {
    SCOPED_TRACE(name);
    const std::string phrase = create_vault();
    const std::string hex = keychain_hex().value();
    if (before == Before::CopiesUnderOtherIds) {
      plant(kOldId, hex);
      plant(std::string(32, 'e'), hex);
      EXPECT_EQ(keychain_items().size(), 3u);
    } else {
      ok("vault_lock");
      if (before == Before::LostKeyFile) {
        fs::remove(key_path());
      } else {
        write_file(key_path(), "{ bozuk");
      }
      EXPECT_EQ(ok("vault_unlock_with_recovery_phrase", {{"phrase", phrase}}), nullptr);
      // A new id was drawn; the item of the old one went with it.
      EXPECT_EQ(keychain_items(), std::vector<std::string>{hex});
    }
    ok("vault_set_password", {{"current", nullptr}, {"newPassword", "yeni parola 1"}});
    EXPECT_FALSE(some_item_holds(hex));
    ok("vault_lock");
    EXPECT_EQ(ok("vault_unlock_with_password", {{"password", "yeni parola 1"}}), nullptr);
    ok("vault_lock");
    delete_keychain_item();
    fs::remove(db_path());
    fs::remove(key_path());
  }
}

// A copy that stays although the store said it was deleted fails the command in
// Turkish, and the vault stays as it was.
TEST_F(KeyCopies, CopyUnderAnEarlierIdThatStaysFailsTheSwitch) {
  create_vault();
  const std::string hex = keychain_hex().value();
  const std::string key_file = read_file(key_path());
  plant(kOldId, hex);
  store->deletes_do_nothing = true;
  const std::string text = err("vault_set_password", {{"current", nullptr}, {"newPassword", "yeni parola 1"}});
  EXPECT_TRUE(text.starts_with("Anahtar zinciri hatası: ana parola ayarlanmadı, çünkü kasa anahtarının anahtar "
                               "zincirindeki kopyası silinemedi"))
      << text;
  EXPECT_EQ(read_file(key_path()), key_file);
  store->deletes_do_nothing = false;
  ok("vault_set_password", {{"current", nullptr}, {"newPassword", "yeni parola 1"}});
  EXPECT_FALSE(some_item_holds(hex));
}

// A switch to a password cut off after the key file was written and before the copies
// went (the key file says password, an item still holds the key): the next unlock with
// the password removes them.
TEST_F(KeyCopies, CopiesLeftByACutOffSwitchGoAtTheNextUnlock) {
  for (const char* way : {"password", "phrase"}) {
    SCOPED_TRACE(way);
    const std::string phrase = create_vault();
    const std::string hex = keychain_hex().value();
    ok("vault_set_password", {{"current", nullptr}, {"newPassword", "yeni parola 1"}});
    ok("vault_lock");
    plant(Json::parse(read_file(key_path()))["vault"].get<std::string>(), hex);
    plant(kOldId, hex);
    ASSERT_TRUE(some_item_holds(hex));
    if (std::string(way) == "password") {
      EXPECT_EQ(ok("vault_unlock_with_password", {{"password", "yeni parola 1"}}), nullptr);
    } else {
      EXPECT_EQ(ok("vault_unlock_with_recovery_phrase", {{"phrase", phrase}}), nullptr);
    }
    EXPECT_FALSE(some_item_holds(hex));
    ok("vault_lock");
    fs::remove(db_path());
    fs::remove(key_path());
  }
}

// A restore over a directory whose vault.db is gone: every copy of that vault's key
// (the item of the key file's id, and copies under other ids) goes with the key file.
TEST_F(KeyCopies, RestoreOverRemovesTheReplacedVaultsCopies) {
  const std::string phrase = create_vault();
  const fs::path backup = root / "yedek.orvanekasa";
  set_dialog_answers({backup.string(), backup.string()});  // the backup, then the restore
  ok("vault_backup");
  const std::string hex = keychain_hex().value();
  plant(kOldId, hex);
  ok("vault_lock");
  fs::remove(db_path());
  EXPECT_EQ(ok("vault_restore"), true);
  EXPECT_FALSE(some_item_holds(hex));
  EXPECT_FALSE(fs::exists(key_path()));
  // The restored vault remembers it was kept in the keychain.
  EXPECT_EQ(ok("vault_unlock_with_recovery_phrase", {{"phrase", phrase}}), nullptr);
  EXPECT_EQ(keychain_items(), std::vector<std::string>{hex});
}

// A copy the restore cannot remove refuses it before anything is put in place.
TEST_F(KeyCopies, RestoreRefusedWhileACopyStays) {
  create_vault();
  const fs::path backup = root / "yedek.orvanekasa";
  set_dialog_answers({backup.string(), backup.string()});  // the backup, then the restore
  ok("vault_backup");
  ok("vault_lock");
  fs::remove(db_path());
  store->fail_deletes = CredentialError::Kind::Locked;
  EXPECT_EQ(err("vault_restore"),
            "Anahtar zinciri hatası: yedek geri yüklenmedi, çünkü bu klasördeki kasanın anahtarı anahtar "
            "zincirinden silinemedi (anahtarlık kilitli ve kilidi açılmadı). Anahtarlığın kilidini açıp yeniden "
            "deneyin.");
  EXPECT_FALSE(fs::exists(db_path()));
  EXPECT_TRUE(fs::exists(key_path()));
}

// A vault with a master password whose key file is damaged, reopened with the phrase:
// nothing goes to the keychain until the owner chooses, and either choice holds.
TEST_F(KeyCopies, PasswordVaultWithADamagedKeyFileAsksHowToKeepTheKey) {
  for (const char* choice : {"password", "keychain"}) {
    SCOPED_TRACE(choice);
    const std::string phrase = create_vault();
    const std::string hex = keychain_hex().value();
    ok("vault_set_password", {{"current", nullptr}, {"newPassword", "eski parola 1"}});
    ok("vault_lock");
    write_file(key_path(), "{ bozuk");
    EXPECT_EQ(ok("vault_unlock_with_recovery_phrase", {{"phrase", phrase}}), Json({{"keyStorageChoice", true}}));
    EXPECT_EQ(ok("vault_status")["unlocked"], true);
    EXPECT_FALSE(some_item_holds(hex));
    EXPECT_EQ(read_file(key_path()), "{ bozuk");
    ok("vault_lock");
    if (std::string(choice) == "password") {
      // The choice also comes again at the next phrase unlock until it is made.
      EXPECT_EQ(ok("vault_unlock_with_recovery_phrase", {{"phrase", phrase}}), Json({{"keyStorageChoice", true}}));
      ok("vault_set_password", {{"newPassword", "yeni parola 1"}});
      EXPECT_FALSE(some_item_holds(hex));
      ok("vault_lock");
      EXPECT_EQ(ok("vault_unlock_with_password", {{"password", "yeni parola 1"}}), nullptr);
    } else {
      ok("vault_unlock_with_recovery_phrase", {{"phrase", phrase}});
      ok("vault_keep_key_in_keychain");
      EXPECT_EQ(keychain_items(), std::vector<std::string>{hex});
      ok("vault_lock");
      EXPECT_EQ(ok("vault_unlock"), nullptr);
      EXPECT_EQ(ok("vault_status")["mode"], "keychain");
    }
    ok("vault_lock");
    delete_keychain_item();
    fs::remove(db_path());
    fs::remove(key_path());
  }
}

TEST_F(KeyCopies, KeepingTheKeyInTheKeychainIsRefusedWithAPassword) {
  create_vault({{"password", "eski parola 1"}});
  EXPECT_EQ(err("vault_keep_key_in_keychain"),
            "Kasa ana parolayla korunuyor; parolayı Ayarlar › Kasa bölümünden kaldırabilirsiniz.");
  EXPECT_TRUE(keychain_items().empty());
}

}  // namespace
}  // namespace orvane::testing_support
