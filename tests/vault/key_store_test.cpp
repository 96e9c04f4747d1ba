// The key store: keychain mode against the real Secret Service (one item per vault, the
// first release's single item moved on), password mode with the key file, and the faults
// only a substitute store can produce.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <functional>
#include <regex>

#include "platform/linux/secret/secret_service_store.h"
#include "vault/key_store.h"
#include "vault_test_support.h"

namespace orvane {
namespace {

using test::key_of_byte;
using test::read_file;
using test::run_command;
using test::shell_quote;
using test::TempDir;
using test::write_file;

std::string hex_of(const VaultKey& key) { return std::string(key.to_hex().view()); }

class KeychainTest : public ::testing::Test {
 protected:
  KeychainTest()
      : service_(test::unique_service()),
        store_(dir_ / "data" / "vault.key.json", make_secret_service_store(), KeychainEntry{service_, "vault-key"}) {}
  ~KeychainTest() override { run_command("secret-tool clear service " + shell_quote(service_) + " account vault-key"); }

  // Writes an item behind the program's back, as another tool would.
  void put_item(const std::string& secret) {
    const auto result = run_command("printf %s " + shell_quote(secret) + " | secret-tool store --label=test service " +
                                    shell_quote(service_) + " account vault-key");
    ASSERT_EQ(result.status, 0);
  }
  std::string lookup_item() {
    return run_command("secret-tool lookup service " + shell_quote(service_) + " account vault-key").output;
  }
  // How many items the service has, and how many of them carry a vault id.
  std::pair<int, int> count_items() {
    const std::string out =
        run_command("secret-tool search --all service " + shell_quote(service_) + " account vault-key 2>&1").output;
    int items = 0;
    int with_id = 0;
    for (std::size_t at = 0; (at = out.find("secret = ", at)) != std::string::npos; ++at) ++items;
    for (std::size_t at = 0; (at = out.find("attribute.vault = ", at)) != std::string::npos; ++at) ++with_id;
    return {items, with_id};
  }
  KeyStore store_in(const std::string& dir) {
    return KeyStore(dir_ / dir / "vault.key.json", make_secret_service_store(), KeychainEntry{service_, "vault-key"});
  }

  TempDir dir_;
  std::string service_;
  KeyStore store_;
};

TEST_F(KeychainTest, StoresReadsBackAndWritesTheKeychainFile) {
  const VaultKey key = key_of_byte(0xA0);
  ASSERT_TRUE(store_.store_in_keychain(key).has_value());
  const std::string file = read_file(store_.key_file());
  EXPECT_TRUE(std::regex_match(file, std::regex("\\{\n  \"mode\": \"keychain\",\n  \"vault\": \"[0-9a-f]{32}\"\n\\}")))
      << file;
  EXPECT_EQ(lookup_item(), hex_of(key));  // 64 lowercase hex digits, as text
  auto mode = store_.mode();
  ASSERT_TRUE(mode.has_value());
  EXPECT_EQ(*mode, StorageMode::Keychain);
  auto loaded = store_.load_from_keychain();
  ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
  EXPECT_EQ(hex_of(*loaded), hex_of(key));
  // Writing again replaces the item rather than adding a second one.
  const VaultKey other = key_of_byte(0x10);
  ASSERT_TRUE(store_.store_in_keychain(other).has_value());
  EXPECT_EQ(hex_of(*store_.load_from_keychain()), hex_of(other));
  EXPECT_EQ(read_file(store_.key_file()), file);  // the same vault id
  EXPECT_EQ(count_items(), std::make_pair(1, 1));
}

// Two data directories, two vaults: each has its own item, and clearing one (as a
// restore does) leaves the other.
TEST_F(KeychainTest, EveryVaultHasItsOwnItem) {
  KeyStore a = store_in("a");
  KeyStore b = store_in("b");
  ASSERT_TRUE(a.store_in_keychain(key_of_byte(0xAA)).has_value());
  ASSERT_TRUE(b.store_in_keychain(key_of_byte(0xBB)).has_value());
  EXPECT_EQ(count_items(), std::make_pair(2, 2));
  EXPECT_EQ(hex_of(*a.load_from_keychain()), hex_of(key_of_byte(0xAA)));
  EXPECT_EQ(hex_of(*b.load_from_keychain()), hex_of(key_of_byte(0xBB)));
  ASSERT_TRUE(b.clear().has_value());
  EXPECT_EQ(hex_of(*a.load_from_keychain()), hex_of(key_of_byte(0xAA)));
  EXPECT_EQ(count_items(), std::make_pair(1, 1));
}

// A vault of the first release: a key file without an id and the single item without
// a vault attribute. It still opens, and moving it leaves only its own item.
TEST_F(KeychainTest, FirstReleaseItemStillOpensAndIsMoved) {
  const VaultKey key = key_of_byte(0x42);
  put_item(hex_of(key));
  std::filesystem::create_directories(store_.key_file().parent_path());
  write_file(store_.key_file(), "{\n  \"mode\": \"keychain\"\n}");
  auto loaded = store_.load_from_keychain();
  ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
  EXPECT_EQ(hex_of(*loaded), hex_of(key));
  auto moved = store_.migrate_legacy_item(key);
  ASSERT_TRUE(moved.has_value()) << moved.error().display();
  EXPECT_TRUE(*moved);
  EXPECT_TRUE((*store_.read_record())->vault.has_value());
  EXPECT_EQ(count_items(), std::make_pair(1, 1));
  EXPECT_EQ(hex_of(*store_.load_from_keychain()), hex_of(key));
  EXPECT_FALSE(*store_.migrate_legacy_item(key));  // nothing left to move
}

// The first release's single item may hold another directory's vault: storing this
// vault's key never deletes it.
TEST_F(KeychainTest, AnotherVaultsFirstReleaseItemIsLeftAlone) {
  put_item(hex_of(key_of_byte(0x01)));
  ASSERT_TRUE(store_.store_in_keychain(key_of_byte(0x02)).has_value());
  ASSERT_TRUE(store_.store_with_password(key_of_byte(0x02), "parola-1234").has_value());
  EXPECT_EQ(count_items(), std::make_pair(1, 0));
  EXPECT_EQ(lookup_item(), hex_of(key_of_byte(0x01)));
}

// Copies of the key under other ids (written before the key file was lost) and the
// first release's item holding it: setting a password removes them all, and leaves
// another vault's item alone.
TEST_F(KeychainTest, PasswordRemovesCopiesUnderEveryId) {
  const VaultKey key = key_of_byte(0x21);
  // Written first: a store without a vault id replaces every item it matches.
  put_item(hex_of(key));
  KeyStore earlier = store_in("earlier");  // the same vault, under an id since lost
  ASSERT_TRUE(earlier.store_in_keychain(key).has_value());
  KeyStore other = store_in("other");
  ASSERT_TRUE(other.store_in_keychain(key_of_byte(0x22)).has_value());
  ASSERT_TRUE(store_.store_with_password(key, "parola-1234").has_value());
  EXPECT_EQ(count_items(), std::make_pair(1, 1));
  EXPECT_EQ(hex_of(*other.load_from_keychain()), hex_of(key_of_byte(0x22)));
}

// Storing in the keychain keeps one item per key: a copy under an earlier id goes.
TEST_F(KeychainTest, KeychainKeepsOneItemPerKey) {
  const VaultKey key = key_of_byte(0x23);
  ASSERT_TRUE(store_in("earlier").store_in_keychain(key).has_value());
  ASSERT_TRUE(store_.store_in_keychain(key).has_value());
  EXPECT_EQ(count_items(), std::make_pair(1, 1));
  EXPECT_EQ(hex_of(*store_.load_from_keychain()), hex_of(key));
}

// The process ends in the middle of the switch to a password: the password key file is
// written, the keychain copy is not yet deleted. The next start (a fresh key store)
// removes it once the password has opened the vault.
TEST_F(KeychainTest, SwitchCutOffBeforeTheDeleteIsFinishedAtTheNextUnlock) {
  struct CutOff {};
  struct CutAtDelete final : CredentialStore {
    std::shared_ptr<CredentialStore> real = make_secret_service_store();
    Outcome<void> set_secret(const CredentialItem& item, std::string_view secret) override {
      return real->set_secret(item, secret);
    }
    Outcome<SecretString> get_secret(const CredentialItem& item) override { return real->get_secret(item); }
    Outcome<void> delete_secret(const CredentialItem&) override { throw CutOff{}; }
    Outcome<std::vector<CredentialItem>> find_items(const std::string& s, const std::string& a) override {
      return real->find_items(s, a);
    }
  };
  const VaultKey key = key_of_byte(0x24);
  ASSERT_TRUE(store_.store_in_keychain(key).has_value());
  KeyStore cut(store_.key_file(), std::make_shared<CutAtDelete>(), KeychainEntry{service_, "vault-key"});
  EXPECT_THROW((void)cut.store_with_password(key, "parola-1234"), CutOff);
  EXPECT_EQ(*store_.mode(), StorageMode::Password);
  EXPECT_EQ(lookup_item(), hex_of(key));

  KeyStore next_start(store_.key_file(), make_secret_service_store(), KeychainEntry{service_, "vault-key"});
  auto opened = next_start.load_with_password("parola-1234");
  ASSERT_TRUE(opened.has_value());
  ASSERT_TRUE(next_start.remove_stray_copies(*opened).has_value());
  EXPECT_EQ(count_items(), std::make_pair(0, 0));
}

TEST_F(KeychainTest, ItemDeletedBehindTheProgramsBack) {
  ASSERT_TRUE(store_.store_in_keychain(key_of_byte(1)).has_value());
  ASSERT_EQ(run_command("secret-tool clear service " + shell_quote(service_) + " account vault-key").status, 0);
  auto loaded = store_.load_from_keychain();
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error().display(),
            "Anahtar zinciri hatası: bu kasanın anahtarı anahtar zincirinde yok. Kasayı 12 kelimelik kurtarma "
            "ifadenizle açabilirsiniz.");
}

TEST_F(KeychainTest, ItemThatIsNotA32ByteHexKeyIsWrongKey) {
  const std::string good = hex_of(key_of_byte(7));
  for (const std::string& text : {good.substr(0, 63), good + "ab", good.substr(0, 62) + "zz", std::string()}) {
    put_item(text);
    auto loaded = store_.load_from_keychain();
    ASSERT_FALSE(loaded.has_value()) << text;
    EXPECT_EQ(loaded.error(), AppError::wrong_key()) << text;
  }
  std::string upper = good;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  put_item(upper);
  auto loaded = store_.load_from_keychain();
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(hex_of(*loaded), good);
}

TEST_F(KeychainTest, PasswordModeRemovesTheItemAndWrapsTheKey) {
  const VaultKey key = key_of_byte(0x33);
  ASSERT_TRUE(store_.store_in_keychain(key).has_value());
  ASSERT_TRUE(store_.store_with_password(key, "doğru parola").has_value());
  EXPECT_EQ(lookup_item(), "");
  auto from_keychain = store_.load_from_keychain();
  ASSERT_FALSE(from_keychain.has_value());
  EXPECT_EQ(from_keychain.error().kind(), AppError::Kind::Keychain);

  const std::string file = read_file(store_.key_file());
  const std::regex layout(
      "\\{\n  \"mode\": \"password\",\n  \"vault\": \"[0-9a-f]{32}\",\n  \"salt\": \"[0-9a-f]{32}\",\n  \"nonce\": \"[0-9a-f]{24}\",\n"
      "  \"wrapped\": \"[0-9a-f]{96}\"\n\\}");
  EXPECT_TRUE(std::regex_match(file, layout)) << file;
  EXPECT_EQ(*store_.mode(), StorageMode::Password);

  auto loaded = store_.load_with_password("doğru parola");
  ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
  EXPECT_EQ(hex_of(*loaded), hex_of(key));
  auto wrong = store_.load_with_password("doğru parola ");
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error(), AppError::wrong_key());
}

TEST_F(KeychainTest, StoringTwiceDrawsFreshSaltAndNonce) {
  const VaultKey key = key_of_byte(0x44);
  ASSERT_TRUE(store_.store_with_password(key, "parola-1234").has_value());
  const KeyRecord first = **store_.read_record();
  ASSERT_TRUE(store_.store_with_password(key, "parola-1234").has_value());
  const KeyRecord second = **store_.read_record();
  EXPECT_NE(first.salt, second.salt);
  EXPECT_NE(first.nonce, second.nonce);
  EXPECT_NE(first.wrapped, second.wrapped);
}

TEST_F(KeychainTest, ClearRemovesBothAndSucceedsWhenNothingIsThere) {
  ASSERT_TRUE(store_.clear().has_value());
  ASSERT_TRUE(store_.store_in_keychain(key_of_byte(5)).has_value());
  ASSERT_TRUE(store_.clear().has_value());
  EXPECT_FALSE(std::filesystem::exists(store_.key_file()));
  EXPECT_EQ(lookup_item(), "");
  auto mode = store_.mode();
  ASSERT_TRUE(mode.has_value());
  EXPECT_FALSE(mode->has_value());
}

// The key file written by the program unwraps with an independent Argon2id + AES-GCM.
TEST_F(KeychainTest, PasswordFileUnwrapsIndependently) {
  const VaultKey key = key_of_byte(0x5A);
  const std::string password = "Çok gizli parola ğüşiöç";
  ASSERT_TRUE(store_.store_with_password(key, password).has_value());
  const std::string script = std::string(ORVANE_SOURCE_DIR) + "/tests/vault/unwrap_key_file.py";
  const auto result = run_command("/usr/bin/python3 " + shell_quote(script) + " " +
                                  shell_quote(store_.key_file().string()) + " " + shell_quote(password));
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(result.output, hex_of(key) + "\n");
}

// --- Password-mode files that cannot be unwrapped ---

class KeyFileTest : public ::testing::Test {
 protected:
  // A store that holds nothing and is never written here.
  struct UnusedStore : CredentialStore {
    Outcome<void> set_secret(const CredentialItem&, std::string_view) override {
      ADD_FAILURE();
      return {};
    }
    Outcome<SecretString> get_secret(const CredentialItem&) override {
      return std::unexpected(CredentialError{CredentialError::Kind::NoEntry, ""});
    }
    Outcome<void> delete_secret(const CredentialItem&) override {
      return std::unexpected(CredentialError{CredentialError::Kind::NoEntry, ""});
    }
    Outcome<std::vector<CredentialItem>> find_items(const std::string&, const std::string&) override { return {}; }
  };
  KeyFileTest() : store_(dir_ / "vault.key.json", std::make_shared<UnusedStore>(), KeychainEntry{"s", "a"}) {}

  TempDir dir_;
  KeyStore store_;
};

TEST_F(KeyFileTest, LoadWithPasswordRefusals) {
  ASSERT_TRUE(store_.store_with_password(key_of_byte(9), "parola-1234").has_value());
  const KeyRecord good = **store_.read_record();
  std::string flipped = *good.wrapped;
  flipped[0] = flipped[0] == '0' ? '1' : '0';
  struct Case {
    std::string name;
    std::optional<std::string> file;  // none: no key file
    AppError expected;
  };
  const auto with = [&](auto change) {
    KeyRecord record = good;
    change(record);
    return serialize_key_record(record);
  };
  const std::vector<Case> cases = {
      {"no key file", std::nullopt, AppError::vault_missing()},
      {"keychain mode", "{\n  \"mode\": \"keychain\"\n}", AppError::other("kasa parola kipinde değil")},
      {"no salt", with([](KeyRecord& r) { r.salt.reset(); }), AppError::other("anahtar kaydı eksik")},
      {"no nonce", with([](KeyRecord& r) { r.nonce.reset(); }), AppError::other("anahtar kaydı eksik")},
      {"no wrapped", with([](KeyRecord& r) { r.wrapped.reset(); }), AppError::other("anahtar kaydı eksik")},
      {"salt not hex", with([](KeyRecord& r) { r.salt = "zz"; }), AppError::other("bozuk tuz")},
      {"salt odd", with([](KeyRecord& r) { r.salt = "abc"; }), AppError::other("bozuk tuz")},
      {"nonce not hex", with([](KeyRecord& r) { r.nonce = "xyz0"; }), AppError::other("bozuk nonce")},
      {"nonce 8 bytes", with([](KeyRecord& r) { r.nonce = std::string(16, 'a'); }), AppError::other("bozuk nonce")},
      {"nonce 16 bytes", with([](KeyRecord& r) { r.nonce = std::string(32, 'a'); }), AppError::other("bozuk nonce")},
      {"nonce empty", with([](KeyRecord& r) { r.nonce = ""; }), AppError::other("bozuk nonce")},
      {"wrapped not hex", with([](KeyRecord& r) { r.wrapped = "q"; }), AppError::other("bozuk anahtar")},
      {"salt too short", with([](KeyRecord& r) { r.salt = "00112233445566"; }),
       AppError::other("parola türetilemedi: salt is too short")},
      {"wrapped altered", with([&](KeyRecord& r) { r.wrapped = flipped; }), AppError::wrong_key()},
      {"wrapped truncated", with([](KeyRecord& r) { r.wrapped = r.wrapped->substr(0, 20); }), AppError::wrong_key()},
      {"nonce altered", with([](KeyRecord& r) { r.nonce = std::string(24, '0'); }), AppError::wrong_key()},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(store_.key_file());
    if (c.file) write_file(store_.key_file(), *c.file);
    auto loaded = store_.load_with_password("parola-1234");
    ASSERT_FALSE(loaded.has_value()) << c.name;
    EXPECT_EQ(loaded.error(), c.expected) << c.name << ": " << loaded.error().display();
  }
}

TEST_F(KeyFileTest, ToleratedFileVariations) {
  const VaultKey key = key_of_byte(0x77);
  ASSERT_TRUE(store_.store_with_password(key, "parola-1234").has_value());
  KeyRecord record = **store_.read_record();
  // Upper-case hex, an unknown key and compact layout still load.
  for (std::string* field : {&*record.salt, &*record.nonce, &*record.wrapped}) {
    for (char& c : *field) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  write_file(store_.key_file(), "{\"surum\":3,\"mode\":\"password\",\"salt\":\"" + *record.salt + "\",\"nonce\":\"" +
                                    *record.nonce + "\",\"wrapped\":\"" + *record.wrapped + "\"}");
  auto loaded = store_.load_with_password("parola-1234");
  ASSERT_TRUE(loaded.has_value()) << loaded.error().display();
  EXPECT_EQ(hex_of(*loaded), hex_of(key));
}

TEST_F(KeyFileTest, DamagedFileIsNamedInTurkish) {
  write_file(store_.key_file(), "{\"salt\": \"00\"}");
  auto mode = store_.mode();
  ASSERT_FALSE(mode.has_value());
  EXPECT_EQ(mode.error(), AppError::other("Kasa anahtar dosyası (vault.key.json) bozuk."));
  auto loaded = store_.load_with_password("x");
  ASSERT_FALSE(loaded.has_value());
  EXPECT_EQ(loaded.error(), mode.error());
}

TEST_F(KeyFileTest, UnreadableAndUnwritableKeyFileIsIo) {
  // A directory, not empty, where the file should be.
  std::filesystem::create_directories(store_.key_file());
  write_file(store_.key_file() / "x", "x");
  auto record = store_.read_record();
  ASSERT_FALSE(record.has_value());
  EXPECT_EQ(record.error().kind(), AppError::Kind::Io);
  auto written = store_.write_record(KeyRecord{});
  ASSERT_FALSE(written.has_value());
  EXPECT_EQ(written.error().kind(), AppError::Kind::Io);
  auto cleared = store_.clear();
  ASSERT_FALSE(cleared.has_value());
  EXPECT_EQ(cleared.error().kind(), AppError::Kind::Io);
}

TEST_F(KeyFileTest, WritesMissingParentDirectories) {
  KeyStore nested(dir_ / "a" / "b" / "vault.key.json", std::make_shared<UnusedStore>(), KeychainEntry{"s", "a"});
  ASSERT_TRUE(nested.write_record(KeyRecord{}).has_value());
  EXPECT_EQ(read_file(nested.key_file()), "{\n  \"mode\": \"keychain\"\n}");
  EXPECT_EQ(std::filesystem::status(nested.key_file()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// --- Faults of the credential store that the real one cannot produce on demand ---

class FaultyStore : public CredentialStore {
 public:
  using Kind = CredentialError::Kind;
  std::optional<Kind> write_fails;
  std::optional<Kind> read_fails;   // every read of an existing item, and every listing
  std::optional<Kind> delete_fails;
  bool read_back_differs = false;
  bool delete_keeps_item = false;   // the store says it deleted, but the item stays
  std::function<void()> on_delete;  // runs as a delete starts

  // The one per-vault item (tests here have one vault; the first release's item is
  // never there).
  std::optional<std::string> secret;
  std::string id;

  Outcome<void> set_secret(const CredentialItem& item, std::string_view text) override {
    if (write_fails) return std::unexpected(CredentialError{*write_fails, "disk full"});
    secret = std::string(text);
    id = item.vault;
    return {};
  }
  Outcome<std::vector<CredentialItem>> find_items(const std::string& service, const std::string& account) override {
    if (read_fails) return std::unexpected(CredentialError{*read_fails, "locked"});
    if (!secret) return std::vector<CredentialItem>{};
    return std::vector<CredentialItem>{{service, account, id}};
  }
  Outcome<SecretString> get_secret(const CredentialItem& item) override {
    if (item.vault.empty()) return std::unexpected(CredentialError{Kind::NoEntry, ""});
    if (read_fails) return std::unexpected(CredentialError{*read_fails, "locked"});
    if (!secret) return std::unexpected(CredentialError{Kind::NoEntry, ""});
    std::string text = *secret;
    if (read_back_differs) text[10] = text[10] == 'a' ? 'b' : 'a';
    return SecretString(text);
  }
  Outcome<void> delete_secret(const CredentialItem& item) override {
    if (item.vault.empty()) return std::unexpected(CredentialError{Kind::NoEntry, ""});
    if (on_delete) on_delete();
    if (delete_fails) return std::unexpected(CredentialError{*delete_fails, "refused"});
    if (!secret) return std::unexpected(CredentialError{Kind::NoEntry, ""});
    if (!delete_keeps_item) secret.reset();
    return {};
  }
};

TEST(KeychainFaults, ReadBackFailureLeavesTheKeyFileAsItWas) {
  for (bool differs : {true, false}) {
    TempDir dir;
    auto faults = std::make_shared<FaultyStore>();
    KeyStore store(dir / "vault.key.json", faults, KeychainEntry{"s", "vault-key"});
    ASSERT_TRUE(store.store_with_password(key_of_byte(3), "parola-1234").has_value());
    const std::string before = read_file(store.key_file());
    faults->read_back_differs = differs;
    if (!differs) faults->read_fails = FaultyStore::Kind::Locked;
    auto stored = store.store_in_keychain(key_of_byte(3));
    ASSERT_FALSE(stored.has_value());
    EXPECT_EQ(stored.error(),
              AppError::keychain("anahtar yazıldı ama geri okunamadı; bu sistemde kalıcı anahtar deposu yok"));
    EXPECT_EQ(read_file(store.key_file()), before);
  }
}

TEST(KeychainFaults, WriteFailureIsExplainedInTurkish) {
  TempDir dir;
  auto faults = std::make_shared<FaultyStore>();
  faults->write_fails = FaultyStore::Kind::Failure;
  KeyStore store(dir / "vault.key.json", faults, KeychainEntry{"s", "vault-key"});
  auto stored = store.store_in_keychain(key_of_byte(3));
  ASSERT_FALSE(stored.has_value());
  EXPECT_EQ(stored.error(),
            AppError::keychain("anahtar deposu isteği yerine getiremedi. Biraz sonra yeniden deneyin."));
  EXPECT_FALSE(std::filesystem::exists(store.key_file()));
}

// Switching to a password writes the new key file first, and only then removes the
// keychain copy: at the moment of the delete the password already opens the vault and
// the keychain still does.
TEST(KeychainFaults, PasswordFileIsWrittenBeforeTheKeychainCopyGoes) {
  TempDir dir;
  auto faults = std::make_shared<FaultyStore>();
  KeyStore store(dir / "vault.key.json", faults, KeychainEntry{"s", "vault-key"});
  const VaultKey key = key_of_byte(0x61);
  ASSERT_TRUE(store.store_in_keychain(key).has_value());
  int deletes = 0;
  faults->on_delete = [&] {
    ++deletes;
    auto by_password = store.load_with_password("yeni parola 1");
    ASSERT_TRUE(by_password.has_value()) << by_password.error().display();
    EXPECT_TRUE(by_password->same_as(key));
    ASSERT_TRUE(faults->secret.has_value());
    EXPECT_EQ(*faults->secret, hex_of(key));
  };
  ASSERT_TRUE(store.store_with_password(key, "yeni parola 1").has_value());
  EXPECT_EQ(deletes, 1);
  EXPECT_FALSE(faults->secret.has_value());
}

// A master password is never reported set while the raw key may still be in the
// keychain. While the copy is surely there the old key file comes back; when the store
// took the delete but cannot be read, the password stays and the answer says so.
TEST(KeychainFaults, KeychainCopyThatCannotBeRemovedFailsTheSwitch) {
  using Kind = FaultyStore::Kind;
  struct Case {
    std::string name;
    std::function<void(FaultyStore&)> fault;
    std::string reason;
    bool unconfirmed = false;
  };
  const std::vector<Case> cases = {
      {"delete fails", [](FaultyStore& f) { f.delete_fails = Kind::Failure; }, "anahtar deposu isteği yerine getiremedi"},
      {"delete prompt dismissed", [](FaultyStore& f) { f.delete_fails = Kind::Locked; },
       "anahtarlık kilitli ve kilidi açılmadı"},
      {"store gone", [](FaultyStore& f) { f.delete_fails = Kind::Unreachable; },
       "sistemin anahtar deposuna (Secret Service) ulaşılamadı"},
      {"reads fail", [](FaultyStore& f) { f.read_fails = Kind::Locked; }, "anahtarlık kilitli ve kilidi açılmadı",
       true},
      {"delete keeps the item", [](FaultyStore& f) { f.delete_keeps_item = true; },
       "anahtar deposu isteği yerine getiremedi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    auto faults = std::make_shared<FaultyStore>();
    KeyStore store(dir / "vault.key.json", faults, KeychainEntry{"s", "vault-key"});
    const VaultKey key = key_of_byte(0x70);
    ASSERT_TRUE(store.store_in_keychain(key).has_value());
    const std::string before = read_file(store.key_file());
    c.fault(*faults);
    auto stored = store.store_with_password(key, "yeni parola 1");
    ASSERT_FALSE(stored.has_value());
    EXPECT_EQ(stored.error().kind(), AppError::Kind::Keychain);
    if (c.unconfirmed) {
      EXPECT_TRUE(stored.error().text().starts_with(
          "ana parola ayarlandı, ama kasa anahtarının anahtar zincirindeki kopyasının silindiği doğrulanamadı (" +
          c.reason + "). Kasa artık ana parolayla açılıyor"))
          << stored.error().text();
      EXPECT_EQ(*store.mode(), StorageMode::Password);
      continue;
    }
    EXPECT_TRUE(stored.error().text().starts_with(
        "ana parola ayarlanmadı, çünkü kasa anahtarının anahtar zincirindeki kopyası silinemedi (" + c.reason +
        "). Kasa önceki gibi açılıyor."))
        << stored.error().text();
    EXPECT_EQ(read_file(store.key_file()), before);
    EXPECT_EQ(*store.mode(), StorageMode::Keychain);
    EXPECT_TRUE(faults->secret.has_value());
    EXPECT_TRUE(store.load_from_keychain().has_value());
  }
}

// A password change on a vault already in password mode: its keychain copy went when
// the password was first set, so a store that cannot be reached now is no obstacle.
TEST(KeychainFaults, PasswordChangeNeedsNoKeychain) {
  TempDir dir;
  auto faults = std::make_shared<FaultyStore>();
  KeyStore store(dir / "vault.key.json", faults, KeychainEntry{"s", "vault-key"});
  const VaultKey key = key_of_byte(0x71);
  ASSERT_TRUE(store.store_with_password(key, "eski parola 1").has_value());
  faults->delete_fails = FaultyStore::Kind::Unreachable;
  faults->read_fails = FaultyStore::Kind::Unreachable;
  ASSERT_TRUE(store.store_with_password(key, "yeni parola 1").has_value());
  EXPECT_TRUE(store.load_with_password("yeni parola 1").has_value());
}

// Run by its own ctest entry with the session bus pointing nowhere.
TEST(NoSecretService, KeychainModeCannotBeStored) {
  if (std::getenv("ORVANE_TEST_NO_SECRET_SERVICE") == nullptr) {
    GTEST_SKIP() << "runs only without a Secret Service";
  }
  TempDir dir;
  KeyStore store(dir / "vault.key.json", make_secret_service_store(), KeychainEntry{test::unique_service(), "vault-key"});
  auto stored = store.store_in_keychain(key_of_byte(3));
  ASSERT_FALSE(stored.has_value());
  EXPECT_EQ(stored.error().kind(), AppError::Kind::Keychain);
  const std::string unreachable = "sistemin anahtar deposuna (Secret Service) ulaşılamadı. ";
  EXPECT_TRUE(stored.error().text().starts_with(unreachable)) << stored.error().text();
  EXPECT_FALSE(std::filesystem::exists(store.key_file()));
  auto loaded = store.load_from_keychain();
  ASSERT_FALSE(loaded.has_value());
  EXPECT_TRUE(loaded.error().text().starts_with(unreachable)) << loaded.error().text();
  // Without a keychain, a vault is kept with a master password.
  ASSERT_TRUE(store.store_with_password(key_of_byte(3), "parola-1234").has_value());
  EXPECT_TRUE(store.load_with_password("parola-1234").has_value());
  EXPECT_TRUE(store.clear().has_value());  // failures of the store are ignored by clear
}

}  // namespace
}  // namespace orvane
