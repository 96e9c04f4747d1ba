/*
 * Takes one vault through its ordinary life by command: create, lock, and unlock by keychain,
 * password or recovery phrase. The outcome is read back from vault_status, from the files at
 * db_path() and key_path(), and from the keychain item that keychain_hex() reads. The repair tests
 * share an order: create and keep the phrase, lock, damage the key file or the keychain item, then
 * unlock with the phrase and compare what was rewritten. Locking comes before the damage, so that
 * the next unlock has to work from what is left on disk and in the keychain. Many Turkish answers
 * are compared in full, so rewording a message means changing it here too.
 */
#include <algorithm>
#include <cctype>

#include "command_fixture.h"
#include "vault/bip39_english.h"

namespace orvane::testing_support {
namespace {

namespace fs = std::filesystem;

using Lifecycle = CommandTest;

// Works byte by byte, which is enough for the English words of a recovery phrase; a multi-byte
// letter such as "ş" would not be converted.
std::string upper(std::string text) {
  // The lambda takes unsigned char because std::toupper is undefined for negative values, which a
  // plain char can hold.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// What the keychain unlock says when the vault's item is not in the keychain.
constexpr const char* kNoKeychainItemText =
    "Anahtar zinciri hatası: bu kasanın anahtarı anahtar zincirinde yok. Kasayı 12 kelimelik kurtarma "
    "ifadenizle açabilirsiniz.";

TEST_F(Lifecycle, FreshDirectoryHasNoVault) {
  Json status = ok("vault_status");
  // Comparing the two dumps covers the whole object: a field added to the status, or a null that
  // turns into false, fails here until the expected object is changed with it.
  EXPECT_EQ(status.dump(), Json({{"exists", false},
                                 {"unlocked", false},
                                 {"mode", nullptr},
                                 {"path", db_path().string()},
                                 {"keyFileError", nullptr},
                                 {"unlockWaitSeconds", 0},
                                 {"recoveryPhrasePending", false},
                                 {"restoreUnverified", false}})
                               .dump());
}

TEST_F(Lifecycle, CreateAnswersTwelveListWordsAndOpensTheVault) {
  Json created = ok("vault_create");
  // The phrase has to be the only field of the answer, so anything else that create starts to
  // return fails here.
  ASSERT_EQ(created.size(), 1u);
  const Json& words = created["recoveryPhrase"];
  ASSERT_EQ(words.size(), 12u);
  for (const Json& word : words) {
    // binary_search relies on kEnglishWords being sorted; in an unsorted list it could miss words
    // that are there.
    EXPECT_TRUE(std::binary_search(bip39::kEnglishWords.begin(), bip39::kEnglishWords.end(),
                                   word.get<std::string>()))
        << word;
  }
  Json status = ok("vault_status");
  EXPECT_EQ(status["exists"], true);
  EXPECT_EQ(status["unlocked"], true);
  EXPECT_EQ(status["mode"], "keychain");
  EXPECT_TRUE(keychain_hex().has_value());
  // The vault is still open here. A second create is refused with the same text whether or not it
  // brings a password, so the storage mode asked for plays no part.
  EXPECT_EQ(err("vault_create"), kExistsText);
  EXPECT_EQ(err("vault_create", {{"password", "başka bir parola"}}), kExistsText);
}

TEST_F(Lifecycle, StorageModeFollowsThePassword) {
  struct Case {
    Json args;
    const char* mode;
  };
  // A missing, a null and an empty password all mean the keychain. Only the last case, eight
  // characters long, gives a password vault.
  const Case cases[] = {
      {Json::object(), "keychain"},
      {{{"password", nullptr}}, "keychain"},
      {{{"password", ""}}, "keychain"},
      {{{"password", "sekiz-kr"}}, "password"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    create_vault(c.args);
    EXPECT_EQ(ok("vault_status")["mode"], c.mode);
    // The next case creates a vault in the same directory, so this one is locked and its database,
    // key file and keychain item are removed; otherwise create would find an existing vault.
    ok("vault_lock");
    fs::remove(db_path());
    fs::remove(key_path());
    delete_keychain_item();
  }
}

TEST_F(Lifecycle, FailedKeychainWriteLeavesNothingBehind) {
  // The failure is set before the create, so the write that fails is the one storing the new
  // vault's key.
  store->fail_writes = CredentialError::Kind::Failure;
  std::string text = err("vault_create");
  EXPECT_EQ(text, "Anahtar zinciri hatası: anahtar deposu isteği yerine getiremedi. Biraz sonra yeniden deneyin.");
  // Creating touches two files and the keychain, and a failure in one must undo the others. A
  // database left behind would hold data whose key was never stored and whose phrase was never
  // shown.
  EXPECT_FALSE(fs::exists(db_path()));
  EXPECT_FALSE(fs::exists(key_path()));
  EXPECT_FALSE(keychain_hex().has_value());
  Json status = ok("vault_status");
  EXPECT_EQ(status["exists"], false);
  EXPECT_EQ(status["unlocked"], false);
  EXPECT_EQ(status["mode"], nullptr);
  // Once the store works again, creating succeeds.
  store->fail_writes.reset();
  // Also shows that the failed attempt left nothing that makes a new create answer that a vault
  // exists.
  create_vault();
}

TEST_F(Lifecycle, LockTwiceThenEveryDataCommandIsRefused) {
  create_vault();
  std::string id = new_conversation();
  ok("vault_lock");
  // Locking a locked vault is not an error, so a caller need not check the state first.
  ok("vault_lock");
  EXPECT_EQ(ok("vault_status")["unlocked"], false);
  // The id in its own quotes, ready to be spliced into the raw JSON texts below.
  const std::string c = "\"" + id + "\"";
  // The arguments are complete and well formed, so that the refusal comes from the lock and not
  // from argument checking. A new command that reads or writes vault data belongs in this table.
  const std::pair<const char*, std::string> calls[] = {
      {"conversation_list", "{}"},
      {"conversation_create", R"({"title": "x"})"},
      {"conversation_rename", R"({"conversationId": )" + c + R"(, "title": "x"})"},
      {"conversation_delete", R"({"conversationId": )" + c + "}"},
      {"message_list", R"({"conversationId": )" + c + "}"},
      {"message_append", R"({"conversationId": )" + c + R"(, "role": "user", "content": "x"})"},
      {"dictionary_list", "{}"},
      {"dictionary_add", R"({"value": "Ali Veli", "kind": "kisi"})"},
      {"dictionary_remove", R"({"value": "Ali Veli"})"},
      {"masking_settings_get", "{}"},
      {"masking_settings_set",
       R"({"settings": {"enabled": true, "rules": {}, "askBeforeSend": true}})"},
      {"masking_preview", R"({"request": {"text": "x"}})"},
      {"masking_commit", R"({"request": {"conversationId": )" + c + R"(, "text": "x"}})"},
      {"masking_unmask", R"({"conversationId": )" + c + R"(, "text": "x"})"},
      {"mapping_table", R"({"conversationId": )" + c + "}"},
      {"vault_prefs_get", "{}"},
      {"vault_set_auto_lock", R"({"minutes": 5})"},
      {"vault_set_password", R"({"current": null, "newPassword": "uzun bir parola"})"},
      {"vault_remove_password", R"({"current": "uzun bir parola"})"},
      {"vault_backup", "{}"},
  };
  for (const auto& [name, args] : calls) EXPECT_EQ(err(name, Json::parse(args)), kLockedText) << name;
  // The vault is still locked, yet the answer is about the conversation id: a missing or null id
  // is reported ahead of the lock.
  EXPECT_EQ(err("masking_commit", {{"request", {{"text", "x"}}}}), "sohbet kimliği gerekli");
  EXPECT_EQ(err("masking_commit", {{"request", {{"conversationId", nullptr}, {"text", "x"}}}}),
            "sohbet kimliği gerekli");
  EXPECT_EQ(panels->used(), 0u);  // the backup asked nobody
}

TEST_F(Lifecycle, KeychainUnlockAfterLock) {
  create_vault();
  std::string id = new_conversation("kalıcı");
  ok("vault_lock");
  EXPECT_EQ(ok("vault_unlock"), nullptr);
  // The id was made before the lock, so finding it again shows that the same database was opened
  // and not a fresh one.
  EXPECT_EQ(ok("conversation_list")[0]["id"], id);
  // Unlocking while unlocked replaces the open vault with a new one on the same file.
  EXPECT_EQ(ok("vault_unlock"), nullptr);
  EXPECT_EQ(ok("conversation_list").size(), 1u);
}

TEST_F(Lifecycle, PasswordUnlock) {
  create_vault({{"password", "gizli parola"}});
  ok("vault_lock");
  // One wrong password does not hold up the right one: the correct unlock below succeeds without
  // the clock being advanced.
  EXPECT_EQ(err("vault_unlock_with_password", {{"password", "yanlış parola"}}), kWrongKeyText);
  EXPECT_EQ(ok("vault_status")["unlocked"], false);
  // A password vault has no keychain item.
  EXPECT_EQ(err("vault_unlock"), kNoKeychainItemText);
  EXPECT_EQ(ok("vault_unlock_with_password", {{"password", "gizli parola"}}), nullptr);
  EXPECT_EQ(ok("vault_status")["unlocked"], true);
}

TEST_F(Lifecycle, PasswordUnlockOfAKeychainVault) {
  create_vault();
  ok("vault_lock");
  // The answer names the mode instead of a wrong key, since no password could open this vault.
  EXPECT_EQ(err("vault_unlock_with_password", {{"password", "herhangi"}}),
            "kasa parola kipinde değil");
}

TEST_F(Lifecycle, UnlockWithoutDatabase) {
  std::string phrase = create_vault({{"password", "gizli parola"}});
  ok("vault_lock");
  // Only the database goes; the key file stays, and both credentials below are correct. The
  // missing database is thus the one possible reason for the refusals.
  fs::rename(db_path(), root / "elsewhere.db");
  const char* missing = "Kasa bulunamadı. Önce kasa kurulumunu tamamlayın.";
  EXPECT_EQ(err("vault_unlock_with_password", {{"password", "gizli parola"}}), missing);
  EXPECT_EQ(err("vault_unlock_with_recovery_phrase", {{"phrase", phrase}}), missing);
}

TEST_F(Lifecycle, RecoveryPhraseAsTyped) {
  std::string phrase = create_vault();
  ok("vault_lock");
  // The extra word makes thirteen, but the answer is about word 1 not being in the list, so the
  // unknown word is reported rather than the count.
  std::string text = err("vault_unlock_with_recovery_phrase", {{"phrase", "yanlış " + phrase}});
  EXPECT_EQ(text, "Kurtarma ifadesi geçersiz: 1. kelime kurtarma ifadesi kelime listesinde yok. Yazımını kontrol edin.");
  EXPECT_EQ(ok("vault_status")["unlocked"], false);
  // Letter case does not matter: the phrase in capitals derives the same key.
  EXPECT_EQ(ok("vault_unlock_with_recovery_phrase", {{"phrase", upper(phrase)}}), nullptr);
  ok("vault_lock");

  std::string spaced = "  ";
  // Each single space becomes five characters: a space, a newline, a tab and two more spaces. With
  // the blanks at both ends, this stands for a phrase pasted from a wrapped or indented note.
  for (char c : phrase) spaced += c == ' ' ? std::string(" \n\t  ") : std::string(1, c);
  spaced += "\n";
  EXPECT_EQ(ok("vault_unlock_with_recovery_phrase", {{"phrase", spaced}}), nullptr);
  EXPECT_EQ(ok("vault_status")["unlocked"], true);
}

TEST_F(Lifecycle, PhraseOfAnotherVaultIsTheWrongKey) {
  std::string first = create_vault();
  ok("vault_lock");
  // The first vault's database is moved away and its key file deleted, so that a second vault can
  // be created in the same directory while the first phrase is still at hand.
  fs::rename(db_path(), root / "first.db");
  fs::remove(key_path());
  create_vault();
  ok("vault_lock");
  const std::string hex_before = keychain_hex().value();
  // The words are all in the list and form a valid phrase, so the refusal comes from the key not
  // fitting this database, not from the phrase check.
  EXPECT_EQ(err("vault_unlock_with_recovery_phrase", {{"phrase", first}}), kWrongKeyText);
  EXPECT_EQ(ok("vault_status")["unlocked"], false);
  EXPECT_EQ(keychain_hex(), hex_before);  // nothing was repaired with the wrong key
}

TEST_F(Lifecycle, PhraseRepairsALostKeychainItem) {
  std::string phrase = create_vault();
  const std::string hex = keychain_hex().value();
  ok("vault_lock");
  delete_keychain_item();
  EXPECT_EQ(err("vault_unlock"), kNoKeychainItemText);
  // The null answer matters: had the key not been written back to the keychain, the answer would
  // carry a keychainWarning instead.
  EXPECT_EQ(ok("vault_unlock_with_recovery_phrase", {{"phrase", phrase}}), nullptr);
  // The phrase leads to the very key the vault was created with, so the repaired item equals the
  // lost one.
  EXPECT_EQ(keychain_hex(), hex);
  ok("vault_lock");
  EXPECT_EQ(ok("vault_unlock"), nullptr);
}

TEST_F(Lifecycle, PhraseRepairsAReplacedKeychainItem) {
  std::string phrase = create_vault();
  const std::string hex = keychain_hex().value();
  ok("vault_lock");
  // A keychain item is addressed by service, account and the vault's id, and the id is taken from
  // the key file; with another id the write below would leave the real item untouched.
  const std::string id = Json::parse(read_file(key_path()))["vault"].get<std::string>();
  // Sixty-four "a" characters are well-formed hex for 32 bytes, so the item reads as a key and
  // fails only when it is tried on the database.
  ASSERT_TRUE(real_store->set_secret({services->keychain.service, services->keychain.account, id},
                                     std::string(64, 'a')));
  EXPECT_EQ(err("vault_unlock"), kWrongKeyText);
  ok("vault_unlock_with_recovery_phrase", {{"phrase", phrase}});
  EXPECT_EQ(keychain_hex(), hex);
}

TEST_F(Lifecycle, PhraseLeavesPasswordModeAlone) {
  std::string phrase = create_vault({{"password", "eski parola"}});
  const std::string key_file = read_file(key_path());
  ok("vault_lock");
  EXPECT_EQ(ok("vault_unlock_with_recovery_phrase", {{"phrase", phrase}}), nullptr);
  // Opening with the phrase must not turn a password vault into a keychain one: the key file stays
  // the same byte for byte, and no copy of the key goes to the keychain.
  EXPECT_EQ(read_file(key_path()), key_file);
  EXPECT_FALSE(keychain_hex().has_value());
  ok("vault_lock");
  EXPECT_EQ(ok("vault_unlock_with_password", {{"password", "eski parola"}}), nullptr);
}

TEST_F(Lifecycle, PhraseRecreatesAMissingKeyFile) {
  std::string phrase = create_vault();
  ok("vault_lock");
  fs::remove(key_path());
  // The mode is read from the key file, so without it the status has none, although the database
  // is still there.
  EXPECT_EQ(ok("vault_status")["mode"], nullptr);
  ok("vault_unlock_with_recovery_phrase", {{"phrase", phrase}});
  // The phrase unlock writes a new key file in keychain mode. The plain unlock below then proves
  // that the file and the keychain item fit together.
  EXPECT_EQ(ok("vault_status")["mode"], "keychain");
  ok("vault_lock");
  EXPECT_EQ(ok("vault_unlock"), nullptr);
}

TEST_F(Lifecycle, FailedRepairStillUnlocksAndWarns) {
  std::string phrase = create_vault();
  ok("vault_lock");
  delete_keychain_item();
  // Set only after the create, which needs a working store. With the item deleted, the phrase
  // unlock has to write it and meets the failure.
  store->fail_writes = CredentialError::Kind::Locked;
  // The vault opens, and the answer tells why the next start will ask for the phrase.
  Json answer = ok("vault_unlock_with_recovery_phrase", {{"phrase", phrase}});
  EXPECT_EQ(answer["keychainWarning"],
            "Kasa açıldı, ama anahtarı bu cihazın anahtar zincirine yazılamadı: Anahtar zinciri hatası: anahtarlık "
            "kilitli ve kilidi açılmadı. Anahtarlığın kilidini açıp yeniden deneyin. Bu yüzden bir sonraki açılışta "
            "kurtarma ifadesi yeniden istenecek. Anahtarlık çalıştığında kasayı kilitleyip kurtarma ifadesiyle yeniden "
            "açın ya da Ayarlar'dan bir ana parola belirleyin.");
  EXPECT_EQ(ok("vault_status")["unlocked"], true);
  EXPECT_FALSE(keychain_hex().has_value());
  // Exactly one log line: the failed write is recorded once, besides the warning the user gets.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].starts_with("anahtar zincirine geri yazılamadı: Anahtar zinciri hatası: "))
      << warnings[0];
}

// A damaged key file does not stop the page: the status explains it in Turkish with the
// ways out, and the recovery phrase opens the vault and writes a new key file (a vault
// kept in the keychain goes on so; one with a master password asks first, see
// key_copies_test.cpp).
TEST_F(Lifecycle, DamagedKeyFileIsExplainedAndThePhraseRepairsIt) {
  std::string phrase = create_vault();
  ok("vault_lock");
  // Not valid JSON, so the file exists but cannot be read. The mode is null as in a fresh
  // directory; keyFileError tells the two apart.
  write_file(key_path(), "{ bozuk");
  Json status = ok("vault_status");
  EXPECT_EQ(status["mode"], nullptr);
  EXPECT_EQ(status["keyFileError"],
            "Kasa anahtar dosyası (vault.key.json) bozuk. Kasayı 12 kelimelik kurtarma ifadenizle açabilirsiniz; "
            "açıldığında anahtar dosyası yeniden yazılır. Kurtarma ifadeniz yanınızda değilse, anahtar dosyasının "
            "bir yedeğini veri klasörüne geri koyup uygulamayı yeniden başlatın.");
  // This answer is only the first sentence of the status text; the ways out are given by
  // vault_status.
  EXPECT_EQ(err("vault_unlock_with_password", {{"password", "eski parola 1"}}),
            "Kasa anahtar dosyası (vault.key.json) bozuk.");
  EXPECT_EQ(ok("vault_unlock_with_recovery_phrase", {{"phrase", phrase}}), nullptr);
  status = ok("vault_status");
  EXPECT_EQ(status["mode"], "keychain");
  EXPECT_EQ(status["keyFileError"], nullptr);
  ok("vault_lock");
  EXPECT_EQ(ok("vault_unlock"), nullptr);
}

TEST_F(Lifecycle, ArgumentErrorsNameTheKeyAndTheCommand) {
  // Searches for names inside the message instead of comparing it whole, so the wording around
  // them is free to change.
  std::string text = err("vault_unlock_with_password", Json::object());
  EXPECT_NE(text.find("password"), std::string::npos) << text;
  EXPECT_NE(text.find("vault_unlock_with_password"), std::string::npos) << text;
  // A number is refused, not converted to text. The check on the database shows that this happens
  // before anything is created.
  text = err("vault_create", {{"password", 5}});
  EXPECT_NE(text.find("password"), std::string::npos) << text;
  EXPECT_FALSE(fs::exists(db_path()));
}

}  // namespace
}  // namespace orvane::testing_support
