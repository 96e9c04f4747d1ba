// Vault: the open vault database.
//
// One SQLCipher 4 connection to `vault.db` (default cipher settings, raw 256-bit key,
// write-ahead log, foreign keys on, secure delete), the file's path, and a copy of the key
// it was opened with (wiped on release). A Vault exists only while the vault is unlocked;
// releasing it closes the connection. The connection is not safe for two threads at once:
// the application state's lock serializes every use.
//
// Opening proves the key before anything is written: a wrong key or a file that is not an
// SQLCipher database gives WrongKey and leaves the file untouched. A record operation that
// writes more than one statement is one transaction: it is stored whole or not at all. A
// write that finds another connection writing waits a bounded time before it answers
// busy. SQL failures become Turkish sentences saying what to do (disk full, read-only,
// busy, corrupt file, missing conversation); the engine's text goes to the log only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_error.h"
#include "core/atomic_file.h"
#include "masking/detect.h"
#include "masking/engine.h"
#include "masking/kinds.h"
#include "vault/files.h"
#include "vault/key.h"
#include "vault/message_page.h"
#include "vault/read_cache.h"
#include "vault/records.h"
#include "vault/search.h"

struct sqlite3;

namespace orvane {

// The schema version this program writes (SQLite's user_version).
inline constexpr int kSchemaVersion = 4;
// Auto-lock may be set from 0 (off) to this many minutes.
inline constexpr std::uint32_t kMaxAutoLockMinutes = 1440;

class Vault {
 public:
  // A new vault file at `path` (parent directories are made) with the current schema.
  // VaultAlreadyExists when anything is at the path. Built under a temporary name and put
  // in place in one rename, so the path never holds a half-made vault.
  static Result<std::unique_ptr<Vault>> create(const std::filesystem::path& path, const VaultKey& key);
  // The first half of `create`: a complete, closed vault file with the current schema under
  // a temporary name beside `path`, for the caller to put in place (TempFile::commit with
  // Replace::Never) once everything else a new vault needs is stored. Released without
  // that, it is removed.
  // `fill`, when given, writes into the new vault before it is closed.
  static Result<files::TempFile> build(const std::filesystem::path& path, const VaultKey& key,
                                       const std::function<Status(Vault&)>& fill = {});
  // The existing file at `path`, migrated to the current schema. VaultMissing when there
  // is no file, WrongKey when the key does not open it.
  static Result<std::unique_ptr<Vault>> open(const std::filesystem::path& path, const VaultKey& key);

  Vault(const Vault&) = delete;
  Vault& operator=(const Vault&) = delete;
  ~Vault();

  const std::filesystem::path& path() const { return path_; }
  // True when `key` is the key this vault was opened with. Never touches the database.
  bool key_matches(const VaultKey& key) const;
  // A copy of the key this vault was opened with (for re-wrapping it under a password).
  const VaultKey& key() const { return key_; }

  // --- Conversations and messages ---
  // Newest change first; equal times in identifier order.
  Result<std::vector<Conversation>> conversations();
  // The new conversation's identifier. The title is stored exactly as given.
  Result<std::string> create_conversation(std::string_view title);
  // Trimmed, at most 120 characters; Other "sohbet adı boş olamaz" / "sohbet bulunamadı".
  Status rename_conversation(std::string_view conversation_id, std::string_view title);
  // Messages and mask entries go with it; Other "sohbet bulunamadı" when there is none.
  Status delete_conversation(std::string_view conversation_id);
  // Oldest first; an unknown conversation gives an empty list.
  Result<std::vector<Message>> conversation_messages(std::string_view conversation_id);
  // The newest `limit` messages before `before` (all of them when none), oldest first, with
  // whether older ones exist and the conversation's count (vault/message_page.cpp).
  Result<MessagePage> message_page(std::string_view conversation_id, std::size_t limit,
                                   const std::optional<MessageCursor>& before);
  // The new message's identifier; moves the conversation to the top of the list.
  // Other "geçersiz rol: <role>" for a role other than "user" and "assistant".
  Result<std::string> append_message(std::string_view conversation_id, std::string_view role,
                                     std::string_view content,
                                     std::optional<std::string_view> sent_content, const MessageMeta& meta = {});
  // The message a request stored, found by the page's request identifier (none when no
  // message was stored by it).
  Result<std::optional<StoredRequest>> stored_request(std::string_view request_id);
  // Records what happened to a message; an unknown message changes nothing.
  Status set_delivery(std::string_view message_id, std::string_view delivery, std::optional<std::string_view> note);
  // A user message the user copied to carry it by hand: its delivery becomes 'clipboard'
  // unless it went to a service already.
  Status mark_copied(std::string_view message_id);
  // The newest user message of the conversation, if any.
  Result<std::optional<std::string>> last_user_message(std::string_view conversation_id);

  // --- Mapping tables ---
  // The conversation's entries in insertion order (unknown kinds skipped). The last few
  // tables read are kept until the file changes (vault/read_cache.h).
  Result<MappingTable> mapping_table(std::string_view conversation_id);
  // Adds the entries in order, all or none: an entry whose token the conversation has
  // for the same value is skipped; a token it has for another value, or a value it has
  // under another token, fails the whole call.
  Status save_mask_entries(std::string_view conversation_id, std::span<const MaskEntry> entries);
  // A user message with the masked text that was sent and the mapping entries its tokens
  // stand for, in one transaction (the conversation moves to the top of the list). The
  // new message's identifier; on any failure nothing is stored.
  Result<std::string> commit_masked_message(std::string_view conversation_id, std::string_view content,
                                            std::string_view masked, std::span<const MaskEntry> entries,
                                            const MessageMeta& meta = {});

  // --- Dictionary ---
  // In creation order (unknown kinds skipped).
  Result<std::vector<DictEntry>> dictionary();
  // Trimmed; a value folding to an existing entry replaces its text and kind in place.
  // Other "boş ad eklenemez" when empty.
  Status add_dictionary_entry(std::string_view value, EntityKind kind);
  // Removes the entry the value folds to; removing an absent value succeeds.
  Status remove_dictionary_entry(std::string_view value);
  // Many entries in one transaction (vault/dictionary_many.cpp); how many were new.
  Result<std::size_t> add_dictionary_entries(std::span<const DictEntry> entries);

  // Conversations whose title or messages hold `query` when folded (vault/search.cpp).
  Result<std::vector<SearchHit>> search_conversations(std::string_view query);

  // --- Settings ---
  // The stored settings, or the defaults when none are stored.
  Result<MaskingSettings> masking_settings();
  // UnknownRule naming the first (sorted) key that is not a rule id; nothing is stored.
  Status set_masking_settings(const MaskingSettings& settings);
  // 0 (off) when nothing readable is stored.
  Result<std::uint32_t> auto_lock_minutes();
  // Other "otomatik kilit süresi en fazla 24 saat olabilir" above 1440.
  Status set_auto_lock_minutes(std::uint32_t minutes);
  // The engine built from the stored settings and dictionary. Building it costs far more
  // than masking a message with it, so it is built once and kept until the dictionary or
  // the settings change: through this vault's own writes, a rolled-back transaction, or
  // another connection's commit (SQLite's data_version). A lock or a restore closes the
  // vault and so starts afresh.
  Result<std::shared_ptr<const MaskingEngine>> masking_engine();
  // A setting that belongs to another part of the program, stored as text under its key
  // (for instance the AI connection); none when nothing is stored. Kept, like the
  // mapping tables, until the file changes.
  Result<std::optional<std::string>> setting(std::string_view key);
  Status set_setting(std::string_view key, std::string_view value);

  // --- The new vault's recovery phrase (vault/pending_phrase.cpp) ---
  // Kept inside the vault until the owner confirms it; none once confirmed (and for every
  // vault made before this was kept).
  Status keep_pending_phrase(const RecoveryPhrase& phrase);
  Result<std::optional<RecoveryPhrase>> pending_phrase();
  Status forget_pending_phrase();

  // --- Files (vault/files.cpp) ---
  // Stores a file's row and its bytes; the new file's identifier.
  Result<std::string> add_file(const NewFile& file);
  // The conversation's files, oldest first, without their bytes.
  Result<std::vector<StoredFile>> conversation_files(std::string_view conversation_id);
  // One file's row, or Other "belge bulunamadı".
  Result<StoredFile> file(std::string_view file_id);
  // The sent (masked) text of the message a file became; none when that message has none.
  Result<std::optional<std::string>> file_sent_text(std::string_view file_id);
  // Runs `work` in one transaction: everything it stored stays only when it succeeds.
  Status in_transaction(const std::function<Status()>& work);

  // --- Backup ---
  // Writes an SQLCipher copy of the whole vault, under the same key and with the same
  // user_version, to `destination`. The copy is made under a temporary name beside it,
  // synced and verified (`verify_vault_file`), and only then renamed over an existing
  // file there: a failure at any point leaves the old file as it was and no partial one.
  // Fails with Other "yedek kasanın kendisinin üzerine yazılamaz" for the vault's own
  // file and Io "yedek yolu geçersiz karakter içeriyor" for a path that is not UTF-8.
  Status export_to(const std::filesystem::path& destination);

  // SQLite's user_version of the open database.
  Result<int> user_version();

 private:
  Vault(std::filesystem::path path, sqlite3* db, const VaultKey& key);
  static Result<std::unique_ptr<Vault>> connect(const std::filesystem::path& path, const VaultKey& key);
  // The statements of append_message / save_mask_entries, inside the caller's transaction.
  Result<std::string> insert_message(std::string_view conversation_id, std::string_view role,
                                     std::string_view content, std::optional<std::string_view> sent_content,
                                     const MessageMeta& meta);
  Status insert_mask_entries(std::string_view conversation_id, std::span<const MaskEntry> entries);

  // Drops the kept engine: the next `masking_engine` builds it from what is stored.
  void forget_engine();

  std::filesystem::path path_;
  sqlite3* db_;
  VaultKey key_;
  std::shared_ptr<const MaskingEngine> engine_;
  std::int64_t engine_data_version_ = 0;  // data_version when `engine_` was built
  // Every masked message reads the settings and its conversation's table: kept while the
  // file is as it was when they were read.
  std::unique_ptr<FileStateProbe> probe_;
  ReadCache<std::string, std::optional<std::string>> settings_{64};
  ReadCache<std::string, MappingTable> tables_{4};
};

// What can be told about a backup file without its key: at least one SQLCipher page,
// a whole number of pages, and not beginning with the plain SQLite header. Io when it
// cannot be looked up or read; Other "dosya bir kasa yedeği değil" for a size no vault
// has; Other "dosya şifresiz bir veritabanı — Orvane kasa yedeği değil" for a plain
// SQLite file.
Status check_backup_file(const std::filesystem::path& path);

// Proves that `path` is a whole vault under `key`, without changing it: it opens with the
// key (WrongKey otherwise), passes SQLite's integrity check and has the vault's tables
// (Other "kasa yedeği bozuk ya da eksik; başka bir yedek seçin" otherwise).
Status verify_vault_file(const std::filesystem::path& path, const VaultKey& key);

}  // namespace orvane
