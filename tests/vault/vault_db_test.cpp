// The vault database: creation, opening, the key proof, migration, and interop with the
// sqlcipher shell.
#include <gtest/gtest.h>

#include "vault/vault.h"
#include "vault_test_support.h"

namespace orvane {
namespace {

using test::key_of_byte;
using test::key_pragma;
using test::kVersion1Script;
using test::read_file;
using test::sqlcipher_shell;
using test::TempDir;
using test::write_file;

// Lists the schema as lines such as "table gelecek", sorted by rowid so that the expected strings
// follow the order in which objects were created. The LIKE filter drops the names SQLite makes up
// itself, such as sqlite_sequence for the AUTOINCREMENT tables and the automatic indexes behind
// UNIQUE columns.
constexpr const char* kSchemaObjects =
    "SELECT type || ' ' || name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid;\n";

std::string shell_output(const std::filesystem::path& db, const VaultKey& key, const std::string& sql) {
  // The exit status is checked with EXPECT because gtest's ASSERT macros return without a value
  // and this function returns a string. After a failed command the caller still gets whatever the
  // shell printed.
  const auto result = sqlcipher_shell(db, key_pragma(key) + sql);
  EXPECT_EQ(result.status, 0) << result.output;
  // The key pragma prints "ok" on this version of the shell; drop it.
  std::string out = result.output;
  // Removes three characters, the two letters and the newline, and just at the start, so an "ok"
  // among the query's own results stays.
  if (out.starts_with("ok\n")) out.erase(0, 3);
  return out;
}

// Pins the exact schema of a new vault. The seven objects of the version-1 script come first in
// the expected list, followed by those of the later versions, so a schema change has to update
// these strings as well as kSchemaVersion.
TEST(VaultCreate, FreshVaultHasTheCurrentSchemaAndOpensInTheShell) {
  TempDir dir;
  // Neither "nested" nor "data" exists yet, so creation has to make the missing parent
  // directories.
  const auto path = dir / "nested" / "data" / "vault.db";
  // The argument is the first byte of the key and the following bytes count up from it: 0x21,
  // 0x22, 0x23 and so on.
  const VaultKey key = key_of_byte(0x21);
  {
    // The inner scope closes the vault before the shell opens the same file.
    auto vault = Vault::create(path, key);
    ASSERT_TRUE(vault.has_value()) << vault.error().display();
    EXPECT_EQ(*(*vault)->user_version(), kSchemaVersion);
    EXPECT_EQ((*vault)->path(), path);
  }
  // The literal 4 fixes the version stored in the file, while the check above compares with the
  // constant; raising the constant alone makes this line fail.
  EXPECT_EQ(shell_output(path, key, "PRAGMA user_version;\n"), "4\n");
  EXPECT_EQ(shell_output(path, key, kSchemaObjects),
            "table conversations\ntable messages\nindex idx_messages_conversation\ntable mask_entries\n"
            "table vault_files\ntable dictionary\ntable settings\ntable vault_file_bytes\n"
            "index idx_vault_files_conversation\ntrigger vault_files_follow_conversation\n"
            "index idx_messages_request\n");
  // Added columns go to the end of a table, so the highest cid shows the newest one.
  EXPECT_EQ(shell_output(path, key, "SELECT name FROM pragma_table_info('vault_files') ORDER BY cid DESC LIMIT 1;\n"),
            "message_id\n");
  // The first five names are the version-1 columns; the other six were added later and stand in
  // the order of their addition.
  EXPECT_EQ(shell_output(path, key, "SELECT name FROM pragma_table_info('messages') ORDER BY cid;\n"),
            "id\nconversation_id\nrole\ncontent\ncreated_at\nsent_content\ndelivery\ndelivery_note\nmasked\n"
            "request_id\nrequest_result\n");
  // WAL mode is recorded in the database file, so a separate connection reports it without having
  // set it.
  EXPECT_EQ(shell_output(path, key, "PRAGMA journal_mode;\n"), "wal\n");
  // The file is encrypted: no plain SQLite header.
  EXPECT_FALSE(read_file(path).starts_with(std::string("SQLite format 3\0", 16)));
}

// Creation must not overwrite: an existing file keeps its content, and a directory at the path
// gives the same error as a file.
TEST(VaultCreate, RefusesAnythingAlreadyAtThePath) {
  TempDir dir;
  write_file(dir / "vault.db", "not a vault");
  auto on_file = Vault::create(dir / "vault.db", key_of_byte(1));
  ASSERT_FALSE(on_file.has_value());
  EXPECT_EQ(on_file.error(), AppError::vault_already_exists());
  EXPECT_EQ(read_file(dir / "vault.db"), "not a vault");
  std::filesystem::create_directory(dir / "folder.db");
  auto on_dir = Vault::create(dir / "folder.db", key_of_byte(1));
  ASSERT_FALSE(on_dir.has_value());
  EXPECT_EQ(on_dir.error(), AppError::vault_already_exists());
}

TEST(VaultCreate, ParentThatCannotBeMadeIsIo) {
  TempDir dir;
  // A regular file stands where a parent directory would be needed, so the directories below it
  // cannot be made.
  write_file(dir / "file", "x");
  auto vault = Vault::create(dir / "file" / "sub" / "vault.db", key_of_byte(1));
  ASSERT_FALSE(vault.has_value());
  EXPECT_EQ(vault.error().kind(), AppError::Kind::Io);
}

TEST(VaultOpen, MissingFileIsVaultMissing) {
  TempDir dir;
  auto vault = Vault::open(dir / "vault.db", key_of_byte(1));
  ASSERT_FALSE(vault.has_value());
  EXPECT_EQ(vault.error(), AppError::vault_missing());
  // SQLite by default creates a database that is not there; opening must not leave a new file
  // behind when the vault is missing.
  EXPECT_FALSE(std::filesystem::exists(dir / "vault.db"));
}

// A failed open must leave the file byte for byte as it was. An unencrypted database gives the
// same wrong_key error as an encrypted one opened with another key.
TEST(VaultOpen, WrongKeyAndPlainFilesLeaveTheFileUnchanged) {
  TempDir dir;
  const auto path = dir / "vault.db";
  const VaultKey key = key_of_byte(0x40);
  {
    auto vault = Vault::create(path, key);
    ASSERT_TRUE(vault.has_value());
    ASSERT_TRUE((*vault)->create_conversation("dosya").has_value());
  }
  auto bytes = key.bytes();
  std::array<unsigned char, VaultKey::kSize> flipped{};
  std::copy(bytes.begin(), bytes.end(), flipped.begin());
  // Changes a single bit: byte 31 is 0x40 + 31 = 0x5F and becomes 0x5E. A key this close to the
  // right one must still be refused.
  flipped[31] ^= 0x01;
  // Read after the vault has closed, so the comparison is with a file that no connection is still
  // writing to.
  const std::string before = read_file(path);
  auto wrong = Vault::open(path, VaultKey(flipped));
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error(), AppError::wrong_key());
  EXPECT_EQ(read_file(path), before);
  EXPECT_FALSE(std::filesystem::exists(dir / "vault.db-wal"));

  const auto plain = dir / "plain.db";
  ASSERT_EQ(sqlcipher_shell(plain, "CREATE TABLE t(x); INSERT INTO t VALUES ('açık metin');\n").status, 0);
  const std::string plain_before = read_file(plain);
  ASSERT_TRUE(plain_before.starts_with(std::string("SQLite format 3\0", 16)));
  auto opened = Vault::open(plain, key);
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error(), AppError::wrong_key());
  EXPECT_EQ(read_file(plain), plain_before);
}

// Takes a vault from version 1 to the current one in a single open and reads its rows back through
// the class. The script does not set user_version, so the rows end with it; left at 0, the file
// would be handled as one without a schema and fail, as in the version-zero test below.
TEST(VaultOpen, VersionOneFileMigratesWithItsRowsIntact) {
  TempDir dir;
  const auto path = dir / "vault.db";
  const VaultKey key = key_of_byte(0x11);
  const std::string rows =
      "INSERT INTO conversations VALUES ('c1', 'Eski sohbet', 'local', '2025-01-01T10:00:00+00:00', "
      "'2025-01-01T10:00:00+00:00');\n"
      "INSERT INTO messages VALUES ('m1', 'c1', 'user', 'Selin Aydemir geldi', '2025-01-01T10:00:01+00:00');\n"
      "INSERT INTO mask_entries (conversation_id, token, real_value, real_key, kind, created_at) VALUES "
      "('c1', '[KİŞİ_1]', 'Selin Aydemir', 'selin aydemir', 'kisi', '2025-01-01T10:00:01+00:00');\n"
      "PRAGMA user_version = 1;\n";
  ASSERT_EQ(sqlcipher_shell(path, key_pragma(key) + kVersion1Script + rows).status, 0);

  auto vault = Vault::open(path, key);
  ASSERT_TRUE(vault.has_value()) << vault.error().display();
  EXPECT_EQ(*(*vault)->user_version(), kSchemaVersion);
  auto messages = (*vault)->conversation_messages("c1");
  ASSERT_TRUE(messages.has_value()) << messages.error().display();
  ASSERT_EQ(messages->size(), 1u);
  // The nullopt is the sent content, a column that version 1 did not have.
  EXPECT_EQ(messages->at(0),
            (Message{"m1", "user", "Selin Aydemir geldi", std::nullopt, "2025-01-01T10:00:01+00:00"}));
  auto table = (*vault)->mapping_table("c1");
  ASSERT_TRUE(table.has_value());
  ASSERT_EQ(table->entries().size(), 1u);
  EXPECT_EQ(table->entries()[0].token, "[KİŞİ_1]");
  auto list = (*vault)->conversations();
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(*list, (std::vector<Conversation>{{"c1", "Eski sohbet", "local", "2025-01-01T10:00:00+00:00"}}));
  // The arrow reaches the unique_ptr inside the result, so this destroys the Vault and closes the
  // file before the shell reads it.
  vault->reset();
  EXPECT_EQ(shell_output(path, key, "SELECT name FROM pragma_table_info('messages') ORDER BY cid DESC LIMIT 1;\n"),
            "request_result\n");
}

// An older vault gains the delivery columns; its messages read with none, and a
// message stored after the upgrade keeps its delivery and its request.
TEST(VaultOpen, AnOlderVaultGainsDeliveryStates) {
  TempDir dir;
  const auto path = dir / "vault.db";
  const VaultKey key = key_of_byte(0x13);
  const std::string rows =
      "INSERT INTO conversations VALUES ('c1', 'Eski sohbet', 'local', '2025-01-01T10:00:00+00:00', "
      "'2025-01-01T10:00:00+00:00');\n"
      "INSERT INTO messages VALUES ('m1', 'c1', 'user', 'Selin Aydemir geldi', '2025-01-01T10:00:01+00:00', '[KİŞİ_1] geldi');\n"
      "PRAGMA user_version = 2;\n";
  // The added column must exist before the rows go in, because the message row is inserted by
  // position with six values and the version-1 table has five columns.
  ASSERT_EQ(sqlcipher_shell(path, key_pragma(key) + kVersion1Script + "ALTER TABLE messages ADD COLUMN sent_content TEXT;\n" + rows).status, 0);
  {
    auto vault = Vault::open(path, key);
    ASSERT_TRUE(vault.has_value()) << vault.error().display();
    auto messages = (*vault)->conversation_messages("c1");
    ASSERT_TRUE(messages.has_value());
    ASSERT_EQ(messages->size(), 1u);
    EXPECT_EQ(messages->at(0).delivery, std::nullopt);
    // No value means that the old row says nothing about masking, which differs from the stored
    // false checked further down.
    EXPECT_EQ(messages->at(0).masked, std::nullopt);
    auto added = (*vault)->append_message("c1", "user", "yeni", std::string_view("yeni"),
                                          {.delivery = "stored", .masked = false, .request_id = "r1"});
    ASSERT_TRUE(added.has_value());
    // Replaces the "stored" state given at insertion, so the later read finds "failed" with the
    // note "401".
    ASSERT_TRUE((*vault)->set_delivery(*added, "failed", std::string_view("401")).has_value());
    // Repeats request "r1" with the same text. The refusal must leave no row either, which the
    // count of two messages below confirms: the old one and the first "yeni".
    auto again = (*vault)->append_message("c1", "user", "yeni", std::string_view("yeni"), {.request_id = "r1"});
    EXPECT_FALSE(again.has_value()) << "a request id stores one message";
    auto request = (*vault)->stored_request("r1");
    // The outer result says that the lookup worked, the inner optional that a message was found
    // for the request.
    ASSERT_TRUE(request.has_value() && request->has_value());
    EXPECT_EQ((*request)->message_id, *added);
    messages = (*vault)->conversation_messages("c1");
    ASSERT_EQ(messages->size(), 2u);
    EXPECT_EQ(messages->at(1).delivery, "failed");
    EXPECT_EQ(messages->at(1).delivery_note, "401");
    EXPECT_EQ(messages->at(1).masked, false);
  }
  EXPECT_EQ(shell_output(path, key, "PRAGMA user_version;\n"), "4\n");
}

// A vault from a later program must open with its version and schema kept. With kSchemaVersion at
// 4 the file is marked 5, and its single table must still be the only one afterwards; a migration
// step run by mistake would show up as further tables.
TEST(VaultOpen, NewerVersionIsOpenedWithoutChange) {
  TempDir dir;
  const auto path = dir / "vault.db";
  const VaultKey key = key_of_byte(0x12);
  const int newer = kSchemaVersion + 1;
  ASSERT_EQ(sqlcipher_shell(path, key_pragma(key) + "CREATE TABLE gelecek (x); PRAGMA user_version = " +
                                      std::to_string(newer) + ";\n")
                .status,
            0);
  {
    auto vault = Vault::open(path, key);
    ASSERT_TRUE(vault.has_value()) << vault.error().display();
    EXPECT_EQ(*(*vault)->user_version(), newer);
  }
  EXPECT_EQ(shell_output(path, key, kSchemaObjects), "table gelecek\n");
}

// Version 0 normally leads to building the schema, but here the first table's name is already
// taken. The failure must undo the whole attempt, so the shell still finds that one table and
// version 0.
TEST(VaultOpen, VersionZeroWithATableAlreadyThereFailsAndChangesNothing) {
  TempDir dir;
  const auto path = dir / "vault.db";
  const VaultKey key = key_of_byte(0x13);
  ASSERT_EQ(sqlcipher_shell(path, key_pragma(key) + "CREATE TABLE conversations (id TEXT);\n").status, 0);
  auto vault = Vault::open(path, key);
  ASSERT_FALSE(vault.has_value());
  EXPECT_EQ(vault.error().kind(), AppError::Kind::Database);
  EXPECT_EQ(shell_output(path, key, kSchemaObjects), "table conversations\n");
  EXPECT_EQ(shell_output(path, key, "PRAGMA user_version;\n"), "0\n");
}

// A file of zero bytes exists, so it is not reported as missing; it reads as version 0 without
// tables, and opening it builds the full schema.
TEST(VaultOpen, EmptyFileGetsAFreshSchema) {
  TempDir dir;
  const auto path = dir / "vault.db";
  write_file(path, "");
  auto vault = Vault::open(path, key_of_byte(0x14));
  ASSERT_TRUE(vault.has_value()) << vault.error().display();
  EXPECT_EQ(*(*vault)->user_version(), kSchemaVersion);
  EXPECT_TRUE((*vault)->conversations().has_value());
}

TEST(VaultKeyMatches, OnlyTheOpeningKey) {
  TempDir dir;
  auto vault = Vault::create(dir / "vault.db", key_of_byte(0x50));
  ASSERT_TRUE(vault.has_value());
  EXPECT_TRUE((*vault)->key_matches(key_of_byte(0x50)));
  // Keys filled from 0x50 and 0x51 differ in every byte, so this is the easy case; the flipped key
  // below differs in one bit.
  EXPECT_FALSE((*vault)->key_matches(key_of_byte(0x51)));
  const VaultKey opened_with = key_of_byte(0x50);
  auto bytes = opened_with.bytes();
  std::array<unsigned char, VaultKey::kSize> flipped{};
  std::copy(bytes.begin(), bytes.end(), flipped.begin());
  // Turns the first byte from 0x50 into 0xD0 and leaves the rest alone, so a comparison that
  // skipped the start of the key would fail here.
  flipped[0] ^= 0x80;
  EXPECT_FALSE((*vault)->key_matches(VaultKey(flipped)));
}

// Messages and mask entries reference their conversation with ON DELETE CASCADE, but the version-1
// script declares the files' reference as ON DELETE SET NULL, which alone would leave the file
// rows behind without a conversation. The test therefore checks the files and their bytes
// separately, with a second conversation whose file must survive.
TEST(VaultForeignKeys, DeletingAConversationCascadesToItsFilesAndTheirBytes) {
  TempDir dir;
  const auto path = dir / "vault.db";
  const VaultKey key = key_of_byte(0x60);
  std::string id;
  std::string kept;
  {
    auto vault = Vault::create(path, key);
    ASSERT_TRUE(vault.has_value());
    id = *(*vault)->create_conversation("silinecek");
    kept = *(*vault)->create_conversation("kalacak");
    auto message = (*vault)->append_message(id, "user", "metin", "maske");
    ASSERT_TRUE(message.has_value());
    const MaskEntry entry{"[KİŞİ_1]", "Ali Veli", EntityKind::Kisi, "KİŞİ ADI"};
    ASSERT_TRUE((*vault)->save_mask_entries(id, std::span(&entry, 1)).has_value());
    // The length 6 is passed because the content holds a zero byte, at which a plain C string
    // would end after four. The stored size must count these 6 bytes and not the 5 characters of
    // the extracted text.
    auto file = (*vault)->add_file({id, *message, "dilekce.pdf", "pdf", "metin", 5, std::string("%PDF\0x", 6)});
    ASSERT_TRUE(file.has_value()) << file.error().display();
    auto stored = (*vault)->file(*file);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->size_bytes, 6);
    EXPECT_EQ(stored->message_id, *message);
    // The file's sent text is the sent content of the message it is attached to.
    EXPECT_EQ(*(*vault)->file_sent_text(*file), "maske");
    ASSERT_TRUE((*vault)->add_file({kept, std::nullopt, "not.txt", "txt", "metin", 1, "a"}).has_value());
    ASSERT_TRUE((*vault)->delete_conversation(id).has_value());
    // An empty list here would also result if the file rows had merely lost their conversation;
    // the row counts from the shell below tell the two apart, since two files would then remain
    // instead of one.
    EXPECT_TRUE((*vault)->conversation_files(id)->empty());
    EXPECT_EQ((*vault)->conversation_files(kept)->size(), 1u);
  }
  EXPECT_EQ(shell_output(path, key,
                         "SELECT (SELECT count(*) FROM messages), (SELECT count(*) FROM mask_entries), "
                         "(SELECT count(*) FROM vault_files), (SELECT count(*) FROM vault_file_bytes);\n"),
            "0|0|1|1\n");
}

// Both writes succeed before the callback returns an error, so the transaction has real rows to
// undo. A failure in either write would return its own error and be caught by the comparison with
// the final one.
TEST(VaultFiles, AFailedTransactionLeavesNothing) {
  TempDir dir;
  auto vault = Vault::create(dir / "vault.db", key_of_byte(0x61));
  ASSERT_TRUE(vault.has_value());
  const std::string id = *(*vault)->create_conversation("dava");
  Status stored = (*vault)->in_transaction([&]() -> Status {
    auto message = (*vault)->append_message(id, "user", "metin", "maske");
    if (!message) return fail(message.error());
    auto file = (*vault)->add_file({id, *message, "a.txt", "txt", "metin", 5, "metin"});
    if (!file) return fail(file.error());
    return fail(AppError::other("sonradan bozuldu"));
  });
  EXPECT_EQ(stored.error(), AppError::other("sonradan bozuldu"));
  EXPECT_TRUE((*vault)->conversation_messages(id)->empty());
  EXPECT_TRUE((*vault)->conversation_files(id)->empty());
}

// A version-2 vault as an older program wrote it, with `extra` statements run on it.
void write_version_two(const std::filesystem::path& path, const VaultKey& key, const std::string& extra) {
  ASSERT_EQ(sqlcipher_shell(path, key_pragma(key) + kVersion1Script +
                                      "ALTER TABLE messages ADD COLUMN sent_content TEXT;\n" + extra +
                                      "PRAGMA user_version = 2;\n")
                .status,
            0);
}

// The table planted in advance collides with the one the migration creates. The vault must then
// stay at version 2 without the message_id column, so that no half-finished step is left for the
// next open.
TEST(VaultOpen, AFailingFilesStepLeavesTheVersionTwoSchemaAsItWas) {
  TempDir dir;
  const auto path = dir / "vault.db";
  const VaultKey key = key_of_byte(0x63);
  write_version_two(path, key, "CREATE TABLE vault_file_bytes (x);\n");
  auto vault = Vault::open(path, key);
  ASSERT_FALSE(vault.has_value());
  EXPECT_EQ(vault.error().display(),
            "Veritabanı hatası: Kasada beklenmeyen bir hata oluştu; değişiklik kaydedilmedi. Yeniden deneyin.");
  EXPECT_EQ(shell_output(path, key, "PRAGMA user_version;\n"
                                    "SELECT count(*) FROM pragma_table_info('vault_files') WHERE name = 'message_id';\n"),
            "2\n0\n");
}

// The first round migrates and the second opens the result. A step that ran again would meet the
// vault_file_bytes table it had already made and fail, as in the test above.
TEST(VaultOpen, VersionTwoVaultGainsFilesStepOnceWithItsFileRowsKept) {
  TempDir dir;
  const auto path = dir / "vault.db";
  const VaultKey key = key_of_byte(0x62);
  // The second value is NULL: a file without a conversation is valid and has to survive the
  // migration too.
  write_version_two(path, key,
                    "INSERT INTO vault_files VALUES ('f1', NULL, 'eski.pdf', 'pdf', 'hazir', NULL, 10, "
                    "'2025-01-01T00:00:00+00:00');\n");
  for (int round = 0; round < 2; ++round) {
    auto vault = Vault::open(path, key);
    ASSERT_TRUE(vault.has_value()) << vault.error().display();
    EXPECT_EQ(*(*vault)->user_version(), kSchemaVersion);
    auto file = (*vault)->file("f1");
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->name, "eski.pdf");
    EXPECT_EQ(file->message_id, std::nullopt);
  }
}

// Gives each test an open vault in a "data" subdirectory, which leaves the top directory free for
// backups. Members are destroyed in reverse order, so the vault closes before its directory is
// removed; keep the directory declared first.
class VaultBackupTest : public ::testing::Test {
 protected:
  VaultBackupTest() : key_(key_of_byte(0x70)) {
    auto vault = Vault::create(dir_ / "data" / "vault.db", key_);
    // A constructor cannot use gtest's ASSERT macros, because they return a value expression.
    EXPECT_TRUE(vault.has_value());
    vault_ = std::move(*vault);
  }
  TempDir dir_;
  VaultKey key_;
  std::unique_ptr<Vault> vault_;
};

TEST_F(VaultBackupTest, CopyOpensWithTheSameKeyAndVersion) {
  const std::string id = *vault_->create_conversation("yedeklenecek");
  ASSERT_TRUE(vault_->append_message(id, "user", "Selin Aydemir", "[KİŞİ_1]").has_value());
  const auto backup = dir_ / "Orvane-Kasa-2026-03-01.orvanekasa";
  // Puts an older file at the target, so the export also has to show that it replaces an existing
  // backup.
  write_file(backup, "eski yedek");
  ASSERT_TRUE(vault_->export_to(backup).has_value());
  EXPECT_EQ(shell_output(backup, key_, "PRAGMA user_version;\nSELECT title FROM conversations;\n"
                                       "SELECT content, sent_content FROM messages;\n"),
            "4\nyedeklenecek\nSelin Aydemir|[KİŞİ_1]\n");
  EXPECT_TRUE(check_backup_file(backup).has_value());
  EXPECT_TRUE(verify_vault_file(backup, key_).has_value());
  // Only the backup is left beside it: the temporary copy took its name.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), std::filesystem::directory_iterator()), 2);
  // The vault keeps working after the export (the copy is detached).
  EXPECT_TRUE(vault_->create_conversation("sonra").has_value());
  auto reopened = Vault::open(backup, key_);
  ASSERT_TRUE(reopened.has_value()) << reopened.error().display();
  // Still one conversation: "sonra" was added after the export and belongs to the vault alone.
  EXPECT_EQ((*reopened)->conversations()->size(), 1u);
}

// Exporting onto the open vault would replace its own data. The second spelling differs as text,
// so comparing path strings would not be enough to recognise the file.
TEST_F(VaultBackupTest, RefusesTheVaultsOwnFile) {
  ASSERT_TRUE(vault_->create_conversation("kalsın").has_value());
  // The same path, and another spelling of it that names the same file.
  for (const auto& target : {vault_->path(), dir_ / "data" / "." / "vault.db"}) {
    auto exported = vault_->export_to(target);
    ASSERT_FALSE(exported.has_value()) << target;
    EXPECT_EQ(exported.error(), AppError::other("yedek kasanın kendisinin üzerine yazılamaz"));
  }
  EXPECT_EQ(vault_->conversations()->size(), 1u);
}

TEST_F(VaultBackupTest, PathThatIsNotUtf8IsIo) {
  // The byte 0xFF does not occur in well-formed UTF-8. The path must be turned down with an Io
  // error.
  auto exported = vault_->export_to(dir_ / "yedek\xff.orvanekasa");
  ASSERT_FALSE(exported.has_value());
  EXPECT_EQ(exported.error(), AppError::io("yedek yolu geçersiz karakter içeriyor"));
}

}  // namespace
}  // namespace orvane
