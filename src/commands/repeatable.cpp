/*
 * Lets a repeated request be answered from what its first run stored: with_request puts the
 * identifier and the answer into the message's meta, and earlier_answer looks them up by that
 * identifier. A request without an identifier passes through both unchanged.
 */
#include "commands/repeatable.h"

namespace orvane::commands {

namespace {

constexpr std::size_t kMaxRequestId = 128;

// Any text of 1 to 128 bytes: it is only ever compared, through a bound parameter.
Decoded<std::string> request_id_from_json(const Json& value) {
  if (!value.is_string()) return std::unexpected(wrong_type("metin", value));
  std::string id = value.get<std::string>();
  if (id.empty() || id.size() > kMaxRequestId) return std::unexpected(std::string("1 ile 128 bayt arası olmalı"));
  return id;
}

}  // namespace

std::optional<std::string> request_id_arg(Args& args) {
  return args.optional_value<std::string>("requestId", request_id_from_json);
}

Result<std::optional<Json>> earlier_answer(Vault& vault, const std::optional<std::string>& request_id) {
  if (!request_id) return std::optional<Json>();
  auto stored = vault.stored_request(*request_id);
  if (!stored) return fail(stored.error());
  if (!*stored) return std::optional<Json>();
  // A message stored with no kept answer is answered by its bare identifier, as a JSON text.
  if (!(*stored)->result) return std::optional<Json>(Json((*stored)->message_id));
  // With exceptions off, unreadable text gives a discarded value, which is not an object, so the
  // check below catches it as well.
  auto parsed = Json::parse(*(*stored)->result, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) return fail(AppError::other("önceki isteğin yanıtı okunamadı"));
  parsed["messageId"] = (*stored)->message_id;
  return std::optional<Json>(std::move(parsed));
}

MessageMeta with_request(MessageMeta meta, const std::optional<std::string>& request_id, const std::string& answer) {
  if (!request_id) return meta;
  meta.request_id = *request_id;
  meta.request_result = answer;
  return meta;
}

}  // namespace orvane::commands
