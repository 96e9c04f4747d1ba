#include "vault/schema.h"

#include "vault/sql.h"

namespace orvane {
namespace {

// Version 1: the seven schema objects, in order.
constexpr const char* kVersion1 = R"sql(
CREATE TABLE conversations (
    id TEXT PRIMARY KEY,
    title TEXT NOT NULL,
    locality TEXT NOT NULL DEFAULT 'local',
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
CREATE TABLE messages (
    id TEXT PRIMARY KEY,
    conversation_id TEXT NOT NULL REFERENCES conversations(id) ON DELETE CASCADE,
    role TEXT NOT NULL CHECK (role IN ('user','assistant')),
    content TEXT NOT NULL,
    created_at TEXT NOT NULL
);
CREATE INDEX idx_messages_conversation ON messages(conversation_id, created_at);
CREATE TABLE mask_entries (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    conversation_id TEXT NOT NULL REFERENCES conversations(id) ON DELETE CASCADE,
    token TEXT NOT NULL,
    real_value TEXT NOT NULL,
    real_key TEXT NOT NULL,
    kind TEXT NOT NULL,
    created_at TEXT NOT NULL,
    UNIQUE (conversation_id, token),
    UNIQUE (conversation_id, real_key)
);
CREATE TABLE vault_files (
    id TEXT PRIMARY KEY,
    conversation_id TEXT REFERENCES conversations(id) ON DELETE SET NULL,
    name TEXT NOT NULL,
    kind TEXT NOT NULL,
    status TEXT NOT NULL,
    extracted_chars INTEGER,
    size_bytes INTEGER NOT NULL,
    created_at TEXT NOT NULL
);
CREATE TABLE dictionary (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    value TEXT NOT NULL,
    value_key TEXT NOT NULL UNIQUE,
    kind TEXT NOT NULL,
    created_at TEXT NOT NULL
);
CREATE TABLE settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
)sql";

// Version 2: the masked text that was sent with a message.
constexpr const char* kVersion2 = "ALTER TABLE messages ADD COLUMN sent_content TEXT;";

constexpr const char* kSetVersion2 = "PRAGMA user_version = 2;";
constexpr std::int64_t kSchemaVersionWritten = 2;

}  // namespace

Result<std::int64_t> read_user_version(sqlite3* db) {
  sql::Statement read(db, "PRAGMA user_version");
  if (read.error()) return fail(*read.error());
  auto row = read.step();
  if (!row) return fail(row.error());
  return *row ? read.integer(0) : 0;
}

namespace {

Result<bool> messages_have_sent_content(sqlite3* db) {
  sql::Statement columns(db, "SELECT 1 FROM pragma_table_info('messages') WHERE name = 'sent_content'");
  if (columns.error()) return fail(*columns.error());
  return columns.step();
}

}  // namespace

Status migrate(sqlite3* db) {
  // A current file is not written to at all.
  if (auto current = read_user_version(db); !current || *current >= kSchemaVersionWritten) {
    return current ? Status{} : fail(current.error());
  }
  // The steps and the new version are one transaction: an interrupted upgrade leaves the
  // file as it was. BEGIN IMMEDIATE also keeps a second connection from upgrading the
  // same file at the same moment; the version is read again inside.
  auto transaction = sql::Transaction::begin(db);
  if (!transaction) return fail(transaction.error());
  auto read = read_user_version(db);
  if (!read) return fail(read.error());
  const std::int64_t version = *read;
  if (version >= kSchemaVersionWritten) return transaction->commit();
  if (version < 1) {
    if (auto created = sql::exec(db, kVersion1); !created) return created;
  }
  // Builds before the upgrade was transactional could stop after adding the column and
  // before writing the version; such a file already has the column.
  auto has_column = messages_have_sent_content(db);
  if (!has_column) return fail(has_column.error());
  if (!*has_column) {
    if (auto added = sql::exec(db, kVersion2); !added) return added;
  }
  if (auto set = sql::exec(db, kSetVersion2); !set) return set;
  return transaction->commit();
}

}  // namespace orvane
