// The file records of an open vault.
#include "vault/files.h"

#include "vault/sql.h"
#include "vault/vault.h"

namespace orvane {

namespace {

// Shared start of the file queries; the trailing space lets a WHERE clause be appended directly.
// The bytes live in vault_file_bytes and are not selected, so listing files does not load their
// contents.
constexpr std::string_view kFileColumns =
    "SELECT id, conversation_id, message_id, name, kind, status, extracted_chars, size_bytes, created_at "
    "FROM vault_files ";

// Reads by position, so the order must match kFileColumns. Columns 1, 2 and 6 may be NULL and
// become empty optionals.
std::optional<StoredFile> read_file_row(const sql::Statement& row) {
  return StoredFile{row.text(0),          row.optional_text(1),    row.optional_text(2),
                    row.text(3),          row.text(4),             row.text(5),
                    row.optional_integer(6), row.integer(7),       row.text(8)};
}

}  // namespace

// Values that are not set are written as null, so each key is present in every object.
Json to_json(const StoredFile& file) {
  Json out = Json::object();
  out["id"] = file.id;
  out["conversationId"] = file.conversation_id ? Json(*file.conversation_id) : Json(nullptr);
  out["messageId"] = file.message_id ? Json(*file.message_id) : Json(nullptr);
  out["name"] = file.name;
  out["kind"] = file.kind;
  out["status"] = file.status;
  out["extractedChars"] = file.extracted_chars ? Json(*file.extracted_chars) : Json(nullptr);
  out["sizeBytes"] = file.size_bytes;
  out["createdAt"] = file.created_at;
  return out;
}

// Writes two rows joined by one new id: the record in vault_files and the contents in
// vault_file_bytes. It opens no transaction of its own, so a caller that needs both rows or
// neither runs it inside in_transaction.
Result<std::string> Vault::add_file(const NewFile& file) {
  const std::string id = new_uuid_v4();
  const std::string now = utc_timestamp_now();
  sql::Statement row(db_,
                     "INSERT INTO vault_files (id, conversation_id, name, kind, status, extracted_chars, "
                     "size_bytes, created_at, message_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  if (row.error()) return fail(*row.error());
  row.bind(1, std::string_view(id));
  row.bind(2, std::string_view(file.conversation_id));
  row.bind(3, std::string_view(file.name));
  row.bind(4, std::string_view(file.kind));
  row.bind(5, std::string_view(file.status));
  // Always bound, so a file without text is stored with 0 rather than NULL.
  row.bind_integer(6, file.extracted_chars);
  // The size is measured from the bytes being stored, so the record agrees with the blob written
  // below.
  row.bind_integer(7, static_cast<std::int64_t>(file.bytes.size()));
  row.bind(8, std::string_view(now));
  if (file.message_id) {
    row.bind(9, std::string_view(*file.message_id));
  } else {
    row.bind_null(9);
  }
  if (auto inserted = row.run(); !inserted) return fail(inserted.error());
  sql::Statement bytes(db_, "INSERT INTO vault_file_bytes (file_id, bytes) VALUES (?1, ?2)");
  if (bytes.error()) return fail(*bytes.error());
  bytes.bind(1, std::string_view(id));
  bytes.bind_blob(2, file.bytes);
  if (auto inserted = bytes.run(); !inserted) return fail(inserted.error());
  return id;
}

Result<std::vector<StoredFile>> Vault::conversation_files(std::string_view conversation_id) {
  sql::Statement query(db_, std::string(kFileColumns) + "WHERE conversation_id = ?1 ORDER BY created_at, id");
  // Parameters are bound only on a statement that was prepared; a failed one goes on to collect,
  // whose result carries the outcome.
  if (!query.error()) query.bind(1, conversation_id);
  return sql::collect<StoredFile>(query, read_file_row);
}

Result<StoredFile> Vault::file(std::string_view file_id) {
  sql::Statement query(db_, std::string(kFileColumns) + "WHERE id = ?1");
  if (!query.error()) query.bind(1, file_id);
  auto rows = sql::collect<StoredFile>(query, read_file_row);
  if (!rows) return fail(rows.error());
  // For a single file a missing row is an error, whereas conversation_files answers with an empty
  // list.
  if (rows->empty()) return fail(AppError::other("belge bulunamadı"));
  return std::move(rows->front());
}

Result<std::optional<std::string>> Vault::file_sent_text(std::string_view file_id) {
  // The inner join gives no row when the file is unknown or names no message. That case and a
  // message whose sent_content is NULL both come back as an empty optional, so the caller sees one
  // answer: no sent text.
  sql::Statement query(db_,
                       "SELECT m.sent_content FROM vault_files f JOIN messages m ON m.id = f.message_id "
                       "WHERE f.id = ?1");
  if (query.error()) return fail(*query.error());
  query.bind(1, file_id);
  auto row = query.step();
  if (!row) return fail(row.error());
  if (!*row) return std::optional<std::string>();
  return query.optional_text(0);
}

// Lets callers group several vault calls, such as add_file with the message it belongs to, into
// one write. The status of the work is returned unchanged.
Status Vault::in_transaction(const std::function<Status()>& work) {
  Status done = sql::in_transaction(db_, work);
  // What was undone may have been the dictionary or the settings.
  if (!done) forget_engine();
  return done;
}

}  // namespace orvane
