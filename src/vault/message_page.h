// A page of a conversation's messages: the newest ones before a point, so that a long
// conversation opens with only what the reader sees first and older messages are read as
// the reader scrolls back. Messages are ordered by (created_at, id), the order the whole
// list has; the page reads them newest first through the (conversation_id, created_at)
// index and so stops after `limit` rows however long the conversation is.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "vault/records.h"

namespace orvane {

// Where the page ends: the (created_at, id) of the oldest message the reader already has.
struct MessageCursor {
  std::string created_at;
  std::string id;
  friend bool operator==(const MessageCursor&, const MessageCursor&) = default;
};

// Up to `limit` messages, oldest first, with whether older ones exist and how many the
// conversation holds in all. JSON keys, in order: messages, hasOlder, total.
struct MessagePage {
  std::vector<Message> messages;
  bool has_older = false;
  std::size_t total = 0;
};

Json to_json(const MessagePage& page);

namespace sql {
class Statement;
}
// A row of ORVANE_MESSAGE_COLUMNS.
Message message_from_row(const sql::Statement& row);

// The columns every message query reads, in `message_from_row`'s order.
#define ORVANE_MESSAGE_COLUMNS "id, role, content, sent_content, created_at, delivery, delivery_note, masked"

// The statements the page runs, also read by the test that checks their query plans.
namespace message_page_sql {
// ?1 the conversation, ?2 how many rows at most.
inline constexpr const char* kNewest =
    "SELECT " ORVANE_MESSAGE_COLUMNS " FROM messages\n"
    "             WHERE conversation_id = ?1\n"
    "             ORDER BY created_at DESC, id DESC LIMIT ?2";
// ?3 and ?4 the cursor's created_at and id. The first created_at term bounds the index
// range; the second keeps out the messages of the cursor's own time at or after its id.
inline constexpr const char* kBefore =
    "SELECT " ORVANE_MESSAGE_COLUMNS " FROM messages\n"
    "             WHERE conversation_id = ?1 AND created_at <= ?3\n"
    "               AND (created_at < ?3 OR id < ?4)\n"
    "             ORDER BY created_at DESC, id DESC LIMIT ?2";
inline constexpr const char* kCount = "SELECT count(*) FROM messages WHERE conversation_id = ?1";
}  // namespace message_page_sql

}  // namespace orvane
