#include "vault/schema.h"

#include <iterator>
#include <string>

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
)sql";

// Version 4: what happened to each message, and the request that stored it.
//   delivery       user: 'stored' (kept, not yet sent), 'clipboard', 'sent', 'failed';
//                  assistant: 'complete', 'stopped', 'cut', 'pasted'; NULL before version 4
//   delivery_note  'sent': where to; 'failed' and 'cut': why
//   masked         user messages: 1 masked, 0 stored with masking off; NULL before version 4
//   request_id     the page's identifier of the storing request; a repeat finds the row
//   request_result the JSON answer the request had, given again to a repeat
constexpr const char* kVersion4 = R"sql(
ALTER TABLE messages ADD COLUMN delivery TEXT;
ALTER TABLE messages ADD COLUMN delivery_note TEXT;
ALTER TABLE messages ADD COLUMN masked INTEGER;
ALTER TABLE messages ADD COLUMN request_id TEXT;
ALTER TABLE messages ADD COLUMN request_result TEXT;
CREATE UNIQUE INDEX idx_messages_request ON messages(request_id) WHERE request_id IS NOT NULL;
)sql";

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

// Builds before the upgrade was transactional could stop after adding the column and
// before writing the version; such a file already has the column.
Status add_sent_content(sqlite3* db) {
  auto has_column = messages_have_sent_content(db);
  if (!has_column) return fail(has_column.error());
  return *has_column ? Status{} : sql::exec(db, kVersion2);
}

struct Step {
  std::int64_t version;  // the version a file has once this step is applied
  Status (*apply)(sqlite3* db);
};

// The steps in order; a new version is a new entry at the end.
constexpr Step kSteps[] = {
    {1, [](sqlite3* db) { return sql::exec(db, kVersion1); }},
    {2, add_sent_content},
    {3, [](sqlite3* db) { return sql::exec(db, kVersion3); }},
    {4, [](sqlite3* db) { return sql::exec(db, kVersion4); }},
};
constexpr std::int64_t kSchemaVersionWritten = std::end(kSteps)[-1].version;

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
  for (const Step& step : kSteps) {
    if (step.version <= version) continue;
    if (auto applied = step.apply(db); !applied) return applied;
  }
  const std::string set_version = "PRAGMA user_version = " + std::to_string(kSchemaVersionWritten) + ";";
  if (auto set = sql::exec(db, set_version.c_str()); !set) return set;
  return transaction->commit();
}

}  // namespace orvane
