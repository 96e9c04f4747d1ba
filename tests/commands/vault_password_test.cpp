// The master password: one length rule at create and change, changing and removing it,
// and switching a keychain vault to a password without leaving the raw key behind.
#include "command_fixture.h"

namespace orvane::testing_support {
namespace {

namespace fs = std::filesystem;

using VaultPassword = CommandTest;

constexpr const char* kTooShort = "Parola en az 8 karakter olmalı.";

// Characters are code points: what the page counts with Array.from(text).length.
TEST_F(VaultPassword, OneLengthRuleAtCreateAndChange) {
  struct Case {
    const char* name;
    std::string password;
    bool accepted;
  };
  const Case cases[] = {
      {"seven ASCII", "1234567", false},
      {"seven two-byte letters", "çğıöşüÇ", false},
      {"four emoji (eight UTF-16 units)", "😀😀😀😀", false},
      {"eight two-byte letters", "çğıöşüÇĞ", true},
      {"eight emoji", "😀😀😀😀😀😀😀😀", true},
      {"four letters with combining accents", "e\u0301e\u0301e\u0301e\u0301", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.accepted) {
      create_vault({{"password", c.password}});
      ok("vault_lock");
      ok("vault_unlock_with_password", {{"password", c.password}});
      ok("vault_lock");
      fs::remove(db_path());
      fs::remove(key_path());
    } else {
      EXPECT_EQ(err("vault_create", {{"password", c.password}}), kTooShort);
      EXPECT_FALSE(fs::exists(db_path()));
    }
  }
  create_vault();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.accepted) {
      EXPECT_EQ(err("vault_set_password", {{"current", nullptr}, {"newPassword", c.password}}), kTooShort);
      EXPECT_EQ(ok("vault_status")["mode"], "keychain");
    }
  }
  ok("vault_set_password", {{"current", nullptr}, {"newPassword", "çğıöşüÇĞ"}});
  EXPECT_EQ(err("vault_set_password", {{"current", "çğıöşüÇĞ"}, {"newPassword", "😀😀😀😀"}}), kTooShort);
}

TEST_F(VaultPassword, ChangingThePasswordNeedsTheCurrentOne) {
  std::string phrase = create_vault({{"password", "ilk parola"}});
  EXPECT_EQ(err("vault_set_password", {{"current", nullptr}, {"newPassword", "ikinci parola"}}),
            "mevcut parola gerekli");
  EXPECT_EQ(err("vault_set_password", {{"newPassword", "ikinci parola"}}), "mevcut parola gerekli");
  EXPECT_EQ(err("vault_set_password", {{"current", "yanlış"}, {"newPassword", "ikinci parola"}}), kWrongKeyText);
  const std::string before = read_file(key_path());
  ok("vault_set_password", {{"current", "ilk parola"}, {"newPassword", "ikinci parola"}});
  EXPECT_NE(read_file(key_path()), before);  // new salt, nonce and wrapping
  ok("vault_lock");
  EXPECT_EQ(err("vault_unlock_with_password", {{"password", "ilk parola"}}), kWrongKeyText);
  ok("vault_unlock_with_password", {{"password", "ikinci parola"}});
  // The key never changed: the phrase still opens it.
  ok("vault_lock");
  ok("vault_unlock_with_recovery_phrase", {{"phrase", phrase}});
}

TEST_F(VaultPassword, KeyFileOfAnotherVaultIsTheWrongKey) {
  create_vault({{"password", "bu kasanın parolası"}});
  const std::string mine = read_file(key_path());
  // Another vault's key file under the same password.
  const Answer created = run_elsewhere(root / "other", {{"vault_create", {{"password", "bu kasanın parolası"}}}})[0];
  ASSERT_TRUE(created.ok) << created.value.dump();
  write_file(key_path(), read_file(root / "other" / "vault.key.json"));
  EXPECT_EQ(err("vault_set_password", {{"current", "bu kasanın parolası"}, {"newPassword", "yepyeni parola"}}),
            kWrongKeyText);
  EXPECT_EQ(err("vault_remove_password", {{"current", "bu kasanın parolası"}}), kWrongKeyText);
  write_file(key_path(), mine);
}

TEST_F(VaultPassword, RemovingThePasswordKeepsTheVaultId) {
  create_vault();
  const std::string keychain_file = read_file(key_path());
  EXPECT_EQ(err("vault_remove_password", {{"current", "ne olursa"}}), "kasa zaten anahtar zinciri kipinde");
  ok("vault_set_password", {{"current", nullptr}, {"newPassword", "geçici parola"}});
  EXPECT_FALSE(keychain_hex().has_value());
  EXPECT_TRUE(keychain_items().empty());
  EXPECT_EQ(err("vault_remove_password", {{"current", "yanlış parola"}}), kWrongKeyText);
  EXPECT_EQ(ok("vault_status")["mode"], "password");
  EXPECT_EQ(ok("vault_remove_password", {{"current", "geçici parola"}}), nullptr);
  EXPECT_EQ(read_file(key_path()), keychain_file);
  ok("vault_lock");
  EXPECT_EQ(ok("vault_unlock"), nullptr);
}

// Setting a password on a keychain vault must not leave the raw key in the keychain.
// Faults the real Secret Service cannot produce on demand come from the wrapper; in each
// case the command fails in Turkish, the vault stays in keychain mode and still opens
// from the keychain, and the password does not open it.
TEST_F(VaultPassword, KeychainCopyThatStaysFailsTheCommand) {
  using Kind = CredentialError::Kind;
  struct Case {
    const char* name;
    std::function<void(FaultyStore&)> fault;
    const char* reason;
  };
  const Case cases[] = {
      {"delete refused", [](FaultyStore& f) { f.fail_deletes = Kind::Failure; },
       "anahtar deposu isteği yerine getiremedi"},
      {"unlock prompt dismissed", [](FaultyStore& f) { f.fail_deletes = Kind::Locked; },
       "anahtarlık kilitli ve kilidi açılmadı"},
      {"Secret Service gone", [](FaultyStore& f) { f.fail_deletes = Kind::Unreachable; },
       "sistemin anahtar deposuna (Secret Service) ulaşılamadı"},
      {"delete claims success", [](FaultyStore& f) { f.deletes_do_nothing = true; },
       "anahtar deposu isteği yerine getiremedi"},
  };
  const std::string phrase = create_vault();
  const std::string hex = keychain_hex().value();
  const std::string key_file = read_file(key_path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.fault(*store);
    const std::string text = err("vault_set_password", {{"current", nullptr}, {"newPassword", "yeni parola 1"}});
    EXPECT_TRUE(text.starts_with("Anahtar zinciri hatası: ana parola ayarlanmadı, çünkü kasa anahtarının anahtar "
                                 "zincirindeki kopyası silinemedi (" +
                                 std::string(c.reason) + "). Kasa önceki gibi açılıyor."))
        << text;
    *store = FaultyStore(real_store);
    EXPECT_EQ(read_file(key_path()), key_file);
    EXPECT_EQ(keychain_hex(), hex);
    ok("vault_lock");
    EXPECT_EQ(err("vault_unlock_with_password", {{"password", "yeni parola 1"}}), "kasa parola kipinde değil");
    ok("vault_unlock");
  }
  // With the store working again the switch goes through and nothing stays behind.
  ok("vault_set_password", {{"current", nullptr}, {"newPassword", "yeni parola 1"}});
  EXPECT_TRUE(keychain_items().empty());
  ok("vault_lock");
  ok("vault_unlock_with_password", {{"password", "yeni parola 1"}});
}

// Run by its own ctest entry with the session bus pointing nowhere: what the commands
// answer on a desktop without a Secret Service.
TEST_F(VaultPassword, NoSecretService) {
  if (std::getenv("ORVANE_TEST_NO_SECRET_SERVICE") == nullptr) GTEST_SKIP() << "runs only without a Secret Service";
  const std::string unreachable =
      "Anahtar zinciri hatası: sistemin anahtar deposuna (Secret Service) ulaşılamadı. Oturumunuzda GNOME "
      "Anahtarlık ya da KWallet çalışmıyor olabilir; anahtar deposu olmadan kasa ana parolayla kullanılabilir.";
  EXPECT_EQ(err("vault_create"), unreachable);
  EXPECT_FALSE(fs::exists(db_path()));
  const std::string phrase = create_vault({{"password", "ilk parola 1"}});
  ok("vault_set_password", {{"current", "ilk parola 1"}, {"newPassword", "ikinci parola"}});
  EXPECT_EQ(err("vault_remove_password", {{"current", "ikinci parola"}}), unreachable);
  EXPECT_EQ(ok("vault_status")["mode"], "password");
  ok("vault_lock");
  EXPECT_EQ(err("vault_unlock"), unreachable);
  // The phrase opens it; password mode stays, so nothing needs the keychain.
  EXPECT_EQ(ok("vault_unlock_with_recovery_phrase", {{"phrase", phrase}}), nullptr);
}

}  // namespace
}  // namespace orvane::testing_support
