// The records of an open vault as they reach the command layer, with their JSON forms.
//
// Identifiers of conversations and messages are random version-4 UUIDs in lowercase;
// times are UTC RFC 3339 texts ending in "+00:00", which order as texts the way they
// order in time. The operations on these records are members of Vault (vault.h).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "masking/kinds.h"

namespace orvane {

// One row of the chat list. JSON keys, in order: id, title, locality, updatedAt.
struct Conversation {
  std::string id;
  std::string title;
  std::string locality;  // "local" or "cloud"
  std::string updated_at;
  friend bool operator==(const Conversation&, const Conversation&) = default;
};

// One message. JSON keys, in order: id, role, content, sentContent (null when absent),
// createdAt, delivery, deliveryNote, masked (each null when absent).
struct Message {
  std::string id;
  std::string role;  // "user" or "assistant"
  std::string content;
  std::optional<std::string> sent_content;
  std::string created_at;
  // What happened to it (vault/schema.cpp, version 4); none for older messages.
  std::optional<std::string> delivery;
  std::optional<std::string> delivery_note;
  std::optional<bool> masked;
  friend bool operator==(const Message&, const Message&) = default;
};

// What is stored with a new message besides its texts.
struct MessageMeta {
  std::optional<std::string_view> delivery;
  std::optional<std::string_view> delivery_note;
  std::optional<bool> masked;
  // The page's identifier of the request, and the answer it gets (JSON text).
  std::optional<std::string_view> request_id;
  std::optional<std::string_view> request_result;
};

// A stored request: the message it stored and the answer it had.
struct StoredRequest {
  std::string message_id;
  std::string conversation_id;
  std::optional<std::string> result;
};

// The user's masking switches. JSON keys, in order: enabled, rules (sorted by key),
// askBeforeSend.
struct MaskingSettings {
  bool enabled = true;
  MaskingRules rules;
  bool ask_before_send = true;

  // Masking on, every rule on but "adres", ask before sending.
  static MaskingSettings defaults();
  friend bool operator==(const MaskingSettings&, const MaskingSettings&) = default;
};

Json to_json(const Conversation& conversation);
Json to_json(const Message& message);
Json to_json(const MaskingSettings& settings);

// Reads settings: the three keys are required, other keys are ignored, the rules map may
// hold any subset of rule ids (and, until stored, any key). Failure: the JSON reader's
// message. Usable directly as an argument decoder.
std::expected<MaskingSettings, std::string> masking_settings_from_json(const Json& value);

// The current UTC time: "YYYY-MM-DDTHH:MM:SS", a fraction only when not zero (3, 6 or 9
// digits, the fewest that are exact), then "+00:00".
std::string utc_timestamp_now();
// A random version-4 UUID, lowercase, hyphenated.
std::string new_uuid_v4();

}  // namespace orvane
