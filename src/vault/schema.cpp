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

// Version 3: files as inputs of a conversation. A file row names the message whose content
// its text became; its bytes live in their own table so that listing files never reads
// them. Deleting a conversation deletes its files (and so their bytes) before the
// conversation row goes, ahead of the older SET NULL rule of `vault_files`.
constexpr const char* kVersion3 = R"sql(
ALTER TABLE vault_files ADD COLUMN message_id TEXT REFERENCES messages(id) ON DELETE SET NULL;
CREATE TABLE vault_file_bytes (
    file_id TEXT PRIMARY KEY REFERENCES vault_files(id) ON DELETE CASCADE,
    bytes BLOB NOT NULL
);
CREATE INDEX idx_vault_files_conversation ON vault_files(conversation_id, created_at);
CREATE TRIGGER vault_files_follow_conversation BEFORE DELETE ON conversations
BEGIN
    DELETE FROM vault_files WHERE conversation_id = old.id;
END;
PRAGMA user_version = 3;
)sql";

// Runs `step` so that it happens completely or not at all.
Status in_transaction(sqlite3* db, const char* step) {
  if (auto begun = sql::exec(db, "BEGIN IMMEDIATE;"); !begun) return begun;
  if (auto done = sql::exec(db, step); !done) {
    (void)sql::exec(db, "ROLLBACK;");
    return done;
  }
  if (auto committed = sql::exec(db, "COMMIT;"); !committed) {
    (void)sql::exec(db, "ROLLBACK;");
    return committed;
  }
  return {};
}

}  // namespace

Result<std::int64_t> read_user_version(sqlite3* db) {
  sql::Statement read(db, "PRAGMA user_version");
  if (read.error()) return fail(*read.error());
  auto row = read.step();
  if (!row) return fail(row.error());
  return *row ? read.integer(0) : 0;
}

Status migrate(sqlite3* db) {
  auto read = read_user_version(db);
  if (!read) return fail(read.error());
  const std::int64_t version = *read;
  if (version < 2) {
    if (version < 1) {
      if (auto created = sql::exec(db, kVersion1); !created) return created;
    }
    if (auto added = sql::exec(db, kVersion2); !added) return added;
    if (auto set = sql::exec(db, kSetVersion2); !set) return set;
  }
  if (version < 3) return in_transaction(db, kVersion3);
  return {};
}

}  // namespace orvane
