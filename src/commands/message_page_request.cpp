/*
 * Turns the JSON argument of a page request into a MessagePageRequest, stopping at the first
 * problem with a text that names the key at fault. The limit is required and checked against its
 * range; the cursor is optional, but once given it needs both of its texts.
 */
#include "commands/message_page_request.h"

#include <string>

namespace orvane::commands {
namespace {

Decoded<std::string> text_field(const Json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end()) return std::unexpected("`" + std::string(key) + "` anahtarı eksik");
  if (!found->is_string()) return std::unexpected("`" + std::string(key) + "`: " + wrong_type("metin", *found));
  return found->get<std::string>();
}

Decoded<MessageCursor> cursor_from_json(const Json& value) {
  if (!value.is_object()) return std::unexpected("`before`: " + wrong_type("nesne", value));
  auto created_at = text_field(value, "createdAt");
  // The prefix shows where the key belongs: a cursor without an id gives "`before`: `id` anahtarı
  // eksik".
  if (!created_at) return std::unexpected("`before`: " + created_at.error());
  auto id = text_field(value, "id");
  if (!id) return std::unexpected("`before`: " + id.error());
  return MessageCursor{std::move(*created_at), std::move(*id)};
}

}  // namespace

Decoded<MessagePageRequest> message_page_request_from_json(const Json& value) {
  if (!value.is_object()) return std::unexpected(wrong_type("nesne", value));
  MessagePageRequest request;
  auto limit = value.find("limit");
  if (limit == value.end()) return std::unexpected(std::string("`limit` anahtarı eksik"));
  if (!limit->is_number_integer()) return std::unexpected("`limit`: " + wrong_type("tam sayı", *limit));
  // Read as signed, so that -1 fails the range check below instead of turning into a huge size_t.
  const auto count = limit->get<std::int64_t>();
  if (count < 1 || count > static_cast<std::int64_t>(kMaxPageLimit)) {
    return std::unexpected("`limit` 1 ile " + std::to_string(kMaxPageLimit) + " arasında olmalı");
  }
  request.limit = static_cast<std::size_t>(count);
  // A null cursor counts as an absent one: the request then asks for the newest messages.
  if (auto before = value.find("before"); before != value.end() && !before->is_null()) {
    auto cursor = cursor_from_json(*before);
    if (!cursor) return std::unexpected(cursor.error());
    request.before = std::move(*cursor);
  }
  return request;
}

}  // namespace orvane::commands
