/*
 * Reads one page of a conversation and turns it into JSON. The query runs newest first, from the
 * end of the conversation or from a cursor, and the rows are then trimmed and flipped to oldest
 * first. A second statement counts the conversation, and a failure in either fails the page.
 */
#include "vault/message_page.h"

#include <algorithm>

#include "vault/sql.h"
#include "vault/vault.h"

namespace orvane {

Json to_json(const MessagePage& page) {
  Json messages = Json::array();
  for (const Message& message : page.messages) messages.push_back(to_json(message));
  Json out = Json::object();
  out["messages"] = std::move(messages);
  out["hasOlder"] = page.has_older;
  out["total"] = page.total;
  return out;
}

// Columns are read by position, so this order and ORVANE_MESSAGE_COLUMNS must change together.
Message message_from_row(const sql::Statement& row) {
  Message message{row.text(0), row.text(1), row.text(2), row.optional_text(3), row.text(4)};
  message.delivery = row.optional_text(5);
  message.delivery_note = row.optional_text(6);
  if (auto masked = row.optional_integer(7)) message.masked = *masked != 0;
  return message;
}

Result<MessagePage> Vault::message_page(std::string_view conversation_id, std::size_t limit,
                                        const std::optional<MessageCursor>& before) {
  sql::Statement query(db_, before ? message_page_sql::kBefore : message_page_sql::kNewest);
  query.bind(1, conversation_id);
  // One row more than asked tells whether older messages exist.
  query.bind_integer(2, static_cast<std::int64_t>(limit) + 1);
  if (before) {
    query.bind(3, std::string_view(before->created_at));
    query.bind(4, std::string_view(before->id));
  }
  auto rows = sql::collect<Message>(query, [](const sql::Statement& row) { return std::optional(message_from_row(row)); });
  if (!rows) return fail(rows.error());

  MessagePage page;
  page.has_older = rows->size() > limit;
  // With limit 50, 51 rows are asked for; a 51st is the oldest and is dropped here. Trimming must
  // precede the reversal, which would put the newest row last.
  if (page.has_older) rows->resize(limit);
  std::reverse(rows->begin(), rows->end());
  page.messages = std::move(*rows);

  sql::Statement count(db_, message_page_sql::kCount);
  if (count.error()) return fail(*count.error());
  count.bind(1, conversation_id);
  auto counted = count.step();
  if (!counted) return fail(counted.error());
  // The total ignores the cursor, so it is the same for each page of an unchanged conversation.
  page.total = static_cast<std::size_t>(count.integer(0));
  return page;
}

}  // namespace orvane
