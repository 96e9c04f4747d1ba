#include <glib.h>

#include <ctime>

#include "command_fixture.h"
#include "locked_directory.h"
#include "vault/vault.h"

namespace orvane::testing_support {
namespace {

namespace fs = std::filesystem;

class VaultAdmin : public CommandTest {
 protected:
  // A new vault with one conversation, backed up to `backup` (the panel's next answer),
  // then a fresh installation (an empty data directory). The vault's recovery phrase.
  std::string back_up_then_empty(const fs::path& backup, const std::string& title) {
    const std::string phrase = create_vault();
    new_conversation(title);
    set_dialog_answers({backup.string(), backup.string(), backup.string()});
    ok("vault_backup");
    ok("vault_lock");
    fs::remove_all(data_dir);
    fs::create_directories(data_dir);
    return phrase;
  }
};

std::string today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[16] = {};
  std::strftime(date, sizeof date, "%Y-%m-%d", &local);
  return date;
}

// Every check of the `minutes` argument, from the JSON value to what the vault keeps.
// A refused value leaves the stored one as it was.
TEST_F(VaultAdmin, AutoLockMinutes) {
  create_vault();
  EXPECT_EQ(ok("vault_prefs_get").dump(), R"({"autoLockMinutes":0})");
  constexpr const char* kOverADay = "otomatik kilit süresi en fazla 24 saat olabilir";
  constexpr const char* kNotAWholeNumber = "`vault_set_auto_lock` komutunun `minutes` argümanı geçersiz";
  struct Case {
    const char* minutes;  // the argument as JSON text
    const char* refusal;  // the start of the error text; nullptr: accepted
  };
  const Case cases[] = {
      {"15", nullptr},
      {"1440", nullptr},
      {"0", nullptr},
      {"1441", kOverADay},
      {"4294967295", kOverADay},
      {"4294967296", kNotAWholeNumber},
      {"18446744073709551615", kNotAWholeNumber},
      {"-1", kNotAWholeNumber},
      {"1.5", kNotAWholeNumber},
      {"5.0", kNotAWholeNumber},
      {"\"5\"", kNotAWholeNumber},
      {"true", kNotAWholeNumber},
      {"null", kNotAWholeNumber},
  };
  Json stored = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes);
    const Json args = {{"minutes", Json::parse(c.minutes)}};
    if (c.refusal == nullptr) {
      ok("vault_set_auto_lock", args);
      stored = args["minutes"];
    } else {
      EXPECT_TRUE(err("vault_set_auto_lock", args).starts_with(c.refusal));
    }
    EXPECT_EQ(ok("vault_prefs_get")["autoLockMinutes"], stored);
  }
}

TEST_F(VaultAdmin, BackupOpensWithTheVaultKey) {
  create_vault();
  std::string id = new_conversation("Yedeklenecek");
  ok("masking_commit", {{"request", {{"conversationId", id}, {"text", "TCKN 10000000146"}}}});
  const fs::path target = root / "yedek.orvanekasa";
  write_file(target, "eski içerik");  // an existing file is replaced
  set_dialog_answers({target.string()});
  EXPECT_EQ(ok("vault_backup"), target.string());
  ASSERT_EQ(asked->saves.size(), 1u);
  EXPECT_EQ(asked->saves[0].title, "Kasa yedeğini kaydet");
  EXPECT_EQ(asked->saves[0].filter_name, "Orvane kasa yedeği");
  EXPECT_EQ(asked->saves[0].filter_extension, "orvanekasa");
  EXPECT_EQ(asked->saves[0].proposed_name, "Orvane-Kasa-" + today() + ".orvanekasa");

  // An independent client reads it with the key from the keychain.
  const std::string hex = keychain_hex().value();
  std::string out = sqlcipher_query(target, hex,
                                    "PRAGMA user_version; SELECT title FROM conversations; "
                                    "SELECT token FROM mask_entries;");
  EXPECT_NE(out.find("\n4\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Yedeklenecek"), std::string::npos) << out;
  EXPECT_NE(out.find("[TCKN_1]"), std::string::npos) << out;
  // And it is not a plain database: without the key nothing is readable.
  std::string keyless = sqlcipher_query(target, std::string(64, '0'), "SELECT count(*) FROM conversations;");
  EXPECT_NE(keyless.find("not a database"), std::string::npos) << keyless;
}

TEST_F(VaultAdmin, BackupOntoTheVaultItselfIsRefused) {
  create_vault();
  std::string id = new_conversation("kalmalı");
  set_dialog_answers({db_path().string(), (data_dir / "." / "vault.db").string()});
  EXPECT_EQ(err("vault_backup"), "yedek kasanın kendisinin üzerine yazılamaz");
  EXPECT_EQ(err("vault_backup"), "yedek kasanın kendisinin üzerine yazılamaz");
  EXPECT_EQ(ok("conversation_list")[0]["id"], id);
  ok("vault_lock");
  ok("vault_unlock");
  EXPECT_EQ(ok("conversation_list")[0]["id"], id);
}

TEST_F(VaultAdmin, BackupCancelledOrLockedMeanwhile) {
  create_vault();
  set_dialog_answers({"", (root / "b.orvanekasa").string()});
  EXPECT_EQ(ok("vault_backup"), nullptr);
  // The lock is not held while the panel is open: a lock in between wins.
  std::optional<Answer> answer;
  ASSERT_TRUE(dispatcher.dispatch("vault_backup", Json::object(), [&](Answer a) { answer = a; }));
  EXPECT_FALSE(answer.has_value());
  ok("vault_lock");
  while (!answer) g_main_context_iteration(nullptr, TRUE);
  EXPECT_FALSE(answer->ok);
  EXPECT_EQ(answer->value, kLockedText);
  EXPECT_FALSE(fs::exists(root / "b.orvanekasa"));
}

TEST_F(VaultAdmin, RestoreIsRefusedWhileAVaultExists) {
  create_vault();
  ok("vault_lock");
  set_dialog_answers({(root / "x.orvanekasa").string()});
  EXPECT_EQ(err("vault_restore"), kExistsText);
  EXPECT_TRUE(asked->opens.empty());
  EXPECT_EQ(panels->used(), 0u);
}

// Every file restore must refuse, with and without the recovery phrase. A refusal
// touches nothing: no vault and no temporary file appear, so the user can pick another
// file or create a vault.
TEST_F(VaultAdmin, RestoreRefusesWhatIsNotThisVaultsBackup) {
  const std::string phrase = create_vault();
  new_conversation("asıl kasa");
  const fs::path good = root / "iyi.orvanekasa";
  set_dialog_answers({good.string()});  // rewritten with the same first line below
  ok("vault_backup");
  ok("vault_lock");
  fs::remove_all(data_dir);
  fs::create_directories(data_dir);

  // Another vault's backup: whole and sound, but under another key.
  const fs::path other = root / "baska.orvanekasa";
  {
    auto vault = Vault::create(root / "baska" / "vault.db", VaultKey::generate()->key);
    ASSERT_TRUE(vault.has_value());
    ASSERT_TRUE((*vault)->export_to(other).has_value());
  }
  const std::string contents = read_file(good);
  ASSERT_EQ(contents.size() % 4096, 0u);
  ASSERT_GE(contents.size(), 3 * 4096u);
  // The good backup with a page cut off, and with a page's bytes damaged.
  const fs::path cut = root / "kesik.orvanekasa";
  write_file(cut, contents.substr(0, contents.size() - 4096));
  std::string damaged_bytes = contents;
  for (std::size_t i = 4096 + 100; i < 4096 + 200; ++i) damaged_bytes[i] = static_cast<char>(~damaged_bytes[i]);
  const fs::path damaged = root / "bozuk.orvanekasa";
  write_file(damaged, damaged_bytes);
  const fs::path small = root / "kucuk.orvanekasa";
  write_file(small, std::string(500, 'x'));
  const fs::path kibibyte = root / "kib.orvanekasa";
  write_file(kibibyte, std::string(1024, 'x'));
  const fs::path noise = root / "gurultu.orvanekasa";
  write_file(noise, std::string(8192, 'x'));
  const fs::path plain = root / "duz.orvanekasa";
  write_file(plain, std::string("SQLite format 3") + '\0' + std::string(4096 - 16, 'x'));

  const std::string not_a_backup = "dosya bir kasa yedeği değil";
  const std::string not_this = "Bu kurtarma ifadesi seçilen dosyayı açmıyor";
  const std::string broken = "kasa yedeği bozuk ya da eksik; başka bir yedek seçin";
  const struct {
    fs::path file;
    std::string with_phrase;  // the start of the answer
    std::string without;      // "" when the file cannot be told apart without the key
  } cases[] = {
      {small, not_a_backup, not_a_backup},
      {kibibyte, not_a_backup, not_a_backup},
      {plain, "dosya şifresiz bir veritabanı — Orvane kasa yedeği değil", "dosya şifresiz bir veritabanı"},
      {root / "yok.orvanekasa", "Dosya hatası: ", "Dosya hatası: "},
      {noise, not_this, ""},
      {other, not_this, ""},
      {cut, broken, ""},
      {damaged, broken, ""},
  };
  // The scripted panels answer line by line, in order: every answer is written at once.
  std::vector<std::string> answers = {good.string()};
  for (const auto& c : cases) {
    for (bool with_phrase : {true, false}) {
      if (!(with_phrase ? c.with_phrase : c.without).empty()) answers.push_back(c.file.string());
    }
  }
  answers.push_back("");
  answers.push_back(good.string());
  set_dialog_answers(answers);
  for (const auto& c : cases) {
    for (bool with_phrase : {true, false}) {
      const std::string& expected = with_phrase ? c.with_phrase : c.without;
      if (expected.empty()) continue;
      const Json args = with_phrase ? Json{{"phrase", phrase}} : Json::object();
      const std::string text = err("vault_restore", args);
      EXPECT_TRUE(text.starts_with(expected)) << c.file << " with phrase " << with_phrase << ": " << text;
      EXPECT_TRUE(fs::is_empty(data_dir)) << c.file;
    }
  }
  EXPECT_EQ(ok("vault_status")["exists"], false);
  ASSERT_EQ(asked->opens.size(), 12u);
  EXPECT_EQ(asked->opens[0].title, "Geri yüklenecek kasa yedeğini seçin");
  EXPECT_EQ(asked->opens[0].filter_extension, "orvanekasa");
  // A phrase that is not valid is refused before any panel opens; a cancelled panel
  // changes nothing.
  EXPECT_TRUE(err("vault_restore", {{"phrase", "bir iki üç"}}).starts_with("Kurtarma ifadesi geçersiz: "));
  EXPECT_EQ(asked->opens.size(), 12u);
  EXPECT_EQ(ok("vault_restore", {{"phrase", phrase}}), false);

  // The good backup is accepted with its phrase; the copy is private whatever its mode.
  fs::permissions(good, fs::perms::all);
  EXPECT_EQ(ok("vault_restore", {{"phrase", phrase}}), true);
  EXPECT_EQ(fs::status(db_path()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  ok("vault_unlock_with_recovery_phrase", {{"phrase", phrase}});
  EXPECT_EQ(ok("conversation_list")[0]["title"], "asıl kasa");
}

// After a refused restore the user can create a vault.
TEST_F(VaultAdmin, RefusedRestoreLeavesCreateOpen) {
  const fs::path noise = root / "gurultu.orvanekasa";
  write_file(noise, std::string(500, 'x'));
  set_dialog_answers({noise.string()});
  err("vault_restore");
  create_vault();
  EXPECT_EQ(ok("vault_status")["unlocked"], true);
}

TEST_F(VaultAdmin, RestoredBackupOpensWithThePhrase) {
  std::string phrase = create_vault({{"password", "parolalı kasa"}});
  std::string id = new_conversation("Taşınacak");
  ok("masking_commit", {{"request", {{"conversationId", id}, {"text", "IBAN yok, TCKN 10000000146"}}}});
  const fs::path backup = root / "tasinan.orvanekasa";
  set_dialog_answers({backup.string(), backup.string()});
  ok("vault_backup");
  ok("vault_lock");

  // A fresh installation: no vault, no key file.
  fs::remove_all(data_dir);
  fs::create_directories(data_dir);
  EXPECT_EQ(ok("vault_restore"), true);
  Json status = ok("vault_status");
  EXPECT_EQ(status["exists"], true);
  EXPECT_EQ(status["unlocked"], false);
  EXPECT_EQ(status["mode"], nullptr);
  EXPECT_TRUE(fs::exists(backup));  // copied, not moved

  // The vault had a master password: its owner chooses how to keep the key here.
  EXPECT_EQ(ok("vault_unlock_with_recovery_phrase", {{"phrase", phrase}}), Json({{"keyStorageChoice", true}}));
  ok("vault_keep_key_in_keychain");
  EXPECT_EQ(ok("vault_status")["mode"], "keychain");
  EXPECT_EQ(ok("conversation_list")[0]["title"], "Taşınacak");
  EXPECT_EQ(ok("mapping_table", {{"conversationId", id}})[0]["real"], "10000000146");
  ok("vault_lock");
  ok("vault_unlock");
}

// A restore whose copy cannot be written into the data directory (a real read-only
// directory) leaves nothing there, and the same restore succeeds once it can be written.
TEST_F(VaultAdmin, RestoreWhoseCopyFailsLeavesNothing) {
  const std::string phrase = back_up_then_empty(root / "yedek.orvanekasa", "geri gelecek");

  ASSERT_TRUE(LockedDirectory::lock(data_dir)) << "the directory still takes new files";
  const std::string text = err("vault_restore", {{"phrase", phrase}});
  LockedDirectory::unlock(data_dir);
  EXPECT_EQ(text, "Dosya hatası: Bu konuma erişim izni yok. Başka bir konum seçin ya da izinleri denetleyin.");
  EXPECT_TRUE(fs::is_empty(data_dir));
  EXPECT_EQ(ok("vault_status")["exists"], false);

  EXPECT_EQ(ok("vault_restore", {{"phrase", phrase}}), true);
  ok("vault_unlock_with_recovery_phrase", {{"phrase", phrase}});
  EXPECT_EQ(ok("conversation_list")[0]["title"], "geri gelecek");
}

// A vault created while the restore's open panel is up wins: the restore answers that a
// vault exists and the new vault is left as it is.
TEST_F(VaultAdmin, VaultCreatedWhileTheOpenPanelIsUpWins) {
  const std::string phrase = back_up_then_empty(root / "yedek.orvanekasa", "yedekteki");

  std::optional<Answer> answer;
  ASSERT_TRUE(dispatcher.dispatch("vault_restore", Json{{"phrase", phrase}}, [&](Answer a) { answer = a; }));
  EXPECT_FALSE(answer.has_value());
  create_vault();
  new_conversation("yeni kasa");
  while (!answer) g_main_context_iteration(nullptr, TRUE);
  EXPECT_FALSE(answer->ok);
  EXPECT_EQ(answer->value, kExistsText);
  const Json list = ok("conversation_list");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["title"], "yeni kasa");
  ok("vault_lock");
  ok("vault_unlock");
  EXPECT_EQ(ok("conversation_list")[0]["title"], "yeni kasa");
}

}  // namespace
}  // namespace orvane::testing_support
