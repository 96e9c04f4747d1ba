// Conversations and their messages in an open vault.
// Statements are prepared afresh on every call; an operation that writes more than one
// statement runs them in one transaction, so it is stored whole or not at all.
#include <string>

#include "vault/message_page.h"
#include "vault/records.h"
#include "vault/sql.h"
#include "vault/vault.h"
#include "vault/text.h"

namespace orvane {
namespace {

// Upper limit for a title given to rename_conversation, which cuts longer ones rather than
// refusing them.
constexpr std::size_t kMaxTitleChars = 120;

}  // namespace

// Most recently updated first; id settles ties so that equal timestamps still give a fixed order.
// insert_message moves updated_at forward, which brings a conversation to the top when a message
// is stored.
Result<std::vector<Conversation>> Vault::conversations() {
  sql::Statement query(db_,
                       "SELECT id, title, locality, updated_at FROM conversations\n"
                       "             ORDER BY updated_at DESC, id");
  return sql::collect<Conversation>(query, [](const sql::Statement& row) {
    // Indexes 0 to 3 follow the SELECT list above, so a column added or moved there has to be
    // changed here too. The callback returns an optional because collect also serves readers that
    // may give none for a row; this one always fills it.
    return std::optional(Conversation{row.text(0), row.text(1), row.text(2), row.text(3)});
  });
}

// Stores the title as given; the trimming, the check for an empty title and the length limit
// belong to rename_conversation.
Result<std::string> Vault::create_conversation(std::string_view title) {
  std::string id = new_uuid_v4();
  const std::string now = utc_timestamp_now();
  // ?3 is used twice, so created_at and updated_at of a new conversation are exactly equal.
  sql::Statement insert(db_,
                        "INSERT INTO conversations (id, title, locality, created_at, updated_at)\n"
                        "             VALUES (?1, ?2, 'local', ?3, ?3)");
  if (insert.error()) return fail(*insert.error());
  insert.bind(1, std::string_view(id));
  insert.bind(2, title);
  insert.bind(3, std::string_view(now));
  if (auto done = insert.run(); !done) return fail(done.error());
  return id;
}

// Leaves updated_at alone, so a rename does not move the conversation in the list.
Status Vault::rename_conversation(std::string_view conversation_id, std::string_view title) {
  const std::string_view trimmed = vault_text::trim(title);
  if (trimmed.empty()) return fail(AppError::other("sohbet adı boş olamaz"));
  // Trimming comes first, so leading spaces neither count towards the limit nor let a blank title
  // through: three spaces and 130 characters are stored as the first 120 of those 130.
  const std::string_view kept = vault_text::first_chars(trimmed, kMaxTitleChars);
  sql::Statement update(db_, "UPDATE conversations SET title = ?2 WHERE id = ?1");
  if (update.error()) return fail(*update.error());
  update.bind(1, conversation_id);
  update.bind(2, kept);
  if (auto done = update.run(); !done) return done;
  // An UPDATE that matches no row is not an SQL error, so the row count is what tells an unknown
  // id. Renaming to the title already held still counts as one row and succeeds.
  if (sql::changes(db_) == 0) return fail(AppError::conversation_not_found());
  return {};
}

Status Vault::delete_conversation(std::string_view conversation_id) {
  sql::Statement remove(db_, "DELETE FROM conversations WHERE id = ?1");
  if (remove.error()) return fail(*remove.error());
  remove.bind(1, conversation_id);
  if (auto done = remove.run(); !done) return done;
  // As with the rename, deleting an unknown id runs without an SQL error; zero rows turns it into
  // conversation_not_found.
  if (sql::changes(db_) == 0) return fail(AppError::conversation_not_found());
  return {};
}

// Oldest first, with id settling equal timestamps. last_user_message sorts by the same two columns
// in reverse, so the two have to change together. An id without messages gives an empty list, not
// an error.
Result<std::vector<Message>> Vault::conversation_messages(std::string_view conversation_id) {
  sql::Statement query(db_,
                       "SELECT " ORVANE_MESSAGE_COLUMNS " FROM messages\n"
                       "             WHERE conversation_id = ?1 ORDER BY created_at, id");
  query.bind(1, conversation_id);
  return sql::collect<Message>(query, [](const sql::Statement& row) { return std::optional(message_from_row(row)); });
}

// Writes the message row, then moves the conversation's updated_at, and returns the new message
// id. It opens no transaction itself: append_message and commit_masked_message each wrap it in
// one, so a failure in the second statement also undoes the first.
Result<std::string> Vault::insert_message(std::string_view conversation_id, std::string_view role,
                                          std::string_view content, std::optional<std::string_view> sent_content,
                                          const MessageMeta& meta) {
  // Checked before any statement runs, so a wrong role writes nothing. Other queries here compare
  // role with the literal 'user', so the spelling has to match exactly.
  if (role != "user" && role != "assistant") return fail(AppError::other("geçersiz rol: " + std::string(role)));
  std::string id = new_uuid_v4();
  // Taken once and used for both statements, so the conversation's updated_at equals the
  // created_at of its newest message.
  const std::string now = utc_timestamp_now();
  {
    // The block ends the insert statement's life before the next one is prepared.
    sql::Statement insert(db_,
                          "INSERT INTO messages (id, conversation_id, role, content, sent_content, created_at,\n"
                          "                      delivery, delivery_note, masked, request_id, request_result)\n"
                          "             VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
    if (insert.error()) return fail(*insert.error());
    insert.bind(1, std::string_view(id));
    insert.bind(2, conversation_id);
    insert.bind(3, role);
    insert.bind(4, content);
    insert.bind(5, sent_content);
    insert.bind(6, std::string_view(now));
    insert.bind(7, meta.delivery);
    insert.bind(8, meta.delivery_note);
    // masked has three states: true is stored as 1, false as 0, and an unset value leaves
    // parameter 9 unbound, which SQLite stores as NULL.
    if (meta.masked) insert.bind_integer(9, *meta.masked ? 1 : 0);
    insert.bind(10, meta.request_id);
    insert.bind(11, meta.request_result);
    if (auto done = insert.run(); !done) return fail(done.error());
  }
  sql::Statement touch(db_, "UPDATE conversations SET updated_at = ?2 WHERE id = ?1");
  if (touch.error()) return fail(*touch.error());
  touch.bind(1, conversation_id);
  touch.bind(2, std::string_view(now));
  if (auto done = touch.run(); !done) return fail(done.error());
  return id;
}

// Stores one message together with the new updated_at. The lambda's result is passed back as it
// is, either the message id or the error that ended the transaction.
Result<std::string> Vault::append_message(std::string_view conversation_id, std::string_view role,
                                          std::string_view content, std::optional<std::string_view> sent_content,
                                          const MessageMeta& meta) {
  return sql::in_transaction(db_, [&] { return insert_message(conversation_id, role, content, sent_content, meta); });
}

Result<std::string> Vault::commit_masked_message(std::string_view conversation_id, std::string_view content,
                                                 std::string_view masked, std::span<const MaskEntry> entries,
                                                 const MessageMeta& meta) {
  // The message and the entries its tokens stand for are one write: a message whose
  // tokens are missing from the table would later have them handed to other values.
  return sql::in_transaction(db_, [&]() -> Result<std::string> {
    // content keeps what the user wrote, while masked goes into sent_content. The role is fixed
    // because this path stores user messages only.
    auto id = insert_message(conversation_id, "user", content, masked, meta);
    if (!id) return id;
    // The error has to be returned from the lambda, not merely noted: that is what makes
    // in_transaction take back the message inserted just above.
    if (auto saved = insert_mask_entries(conversation_id, entries); !saved) return fail(saved.error());
    return id;
  });
}

// Finds the message stored under a request id, so a caller can tell whether a request has already
// been recorded and with what result.
Result<std::optional<StoredRequest>> Vault::stored_request(std::string_view request_id) {
  sql::Statement query(db_, "SELECT id, conversation_id, request_result FROM messages WHERE request_id = ?1");
  if (query.error()) return fail(*query.error());
  query.bind(1, request_id);
  auto row = query.step();
  if (!row) return fail(row.error());
  // No row is a successful answer with an empty optional; only a database error comes back as a
  // failure.
  if (!*row) return std::optional<StoredRequest>();
  // request_result may be NULL, so a found request can still come without a result.
  return std::optional(StoredRequest{query.text(0), query.text(1), query.optional_text(2)});
}

// Overwrites both columns whatever they held; an unset note clears the old one. An id that matches
// no row still counts as success, unlike in rename_conversation.
Status Vault::set_delivery(std::string_view message_id, std::string_view delivery,
                           std::optional<std::string_view> note) {
  sql::Statement update(db_, "UPDATE messages SET delivery = ?2, delivery_note = ?3 WHERE id = ?1");
  if (update.error()) return fail(*update.error());
  update.bind(1, message_id);
  update.bind(2, delivery);
  update.bind(3, note);
  return update.run();
}

Status Vault::mark_copied(std::string_view message_id) {
  // The state test sits inside the UPDATE, so check and change are one step. A message with any
  // other delivery value, or an assistant message, is left untouched and the call still succeeds.
  // NULL needs its own test because NULL IN (...) is not true in SQL.
  sql::Statement update(db_,
                        "UPDATE messages SET delivery = 'clipboard', delivery_note = NULL\n"
                        "             WHERE id = ?1 AND role = 'user'\n"
                        "               AND (delivery IS NULL OR delivery IN ('stored', 'clipboard', 'failed'))");
  if (update.error()) return fail(*update.error());
  update.bind(1, message_id);
  return update.run();
}

Result<std::optional<std::string>> Vault::last_user_message(std::string_view conversation_id) {
  // Reversing the order of conversation_messages and taking one row gives the user message that
  // stands last in the displayed order, also when two share a timestamp.
  sql::Statement query(db_,
                       "SELECT id FROM messages WHERE conversation_id = ?1 AND role = 'user'\n"
                       "             ORDER BY created_at DESC, id DESC LIMIT 1");
  if (query.error()) return fail(*query.error());
  query.bind(1, conversation_id);
  auto row = query.step();
  if (!row) return fail(row.error());
  // A conversation without user messages, or an unknown id, gives an empty optional rather than an
  // error.
  if (!*row) return std::optional<std::string>();
  return std::optional(query.text(0));
}

}  // namespace orvane
