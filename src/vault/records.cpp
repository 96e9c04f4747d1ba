// The records of an open vault as the command layer sees them: their JSON forms, and the
// identifiers and times new records get. The operations on them are in conversation_records,
// mapping_records, dictionary_records and settings_records.
#include "vault/records.h"

#include <openssl/rand.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "core/args.h"
#include "masking/kinds_json.h"

namespace orvane {

Json to_json(const Conversation& conversation) {
  Json out = Json::object();
  out["id"] = conversation.id;
  out["title"] = conversation.title;
  out["locality"] = conversation.locality;
  out["updatedAt"] = conversation.updated_at;
  return out;
}

// An absent optional is written as null instead of being left out, so the object has the same
// eight keys for each message. For `masked`, null and false therefore stay distinct.
Json to_json(const Message& message) {
  Json out = Json::object();
  out["id"] = message.id;
  out["role"] = message.role;
  out["content"] = message.content;
  out["sentContent"] = message.sent_content ? Json(*message.sent_content) : Json(nullptr);
  out["createdAt"] = message.created_at;
  out["delivery"] = message.delivery ? Json(*message.delivery) : Json(nullptr);
  out["deliveryNote"] = message.delivery_note ? Json(*message.delivery_note) : Json(nullptr);
  out["masked"] = message.masked ? Json(*message.masked) : Json(nullptr);
  return out;
}

Json to_json(const MaskingSettings& settings) {
  Json out = Json::object();
  out["enabled"] = settings.enabled;
  Json rules = Json::object();
  for (const auto& [id, on] : settings.rules) rules[id] = on;  // the map is sorted
  out["rules"] = std::move(rules);
  out["askBeforeSend"] = settings.ask_before_send;
  return out;
}

// The values are matched to the fields by position. Reordering the struct's two booleans would
// swap their meaning here without a compile error.
MaskingSettings MaskingSettings::defaults() { return MaskingSettings{true, default_rules(), true}; }

// Stops at the first fault, looking at `enabled`, then `rules`, then `askBeforeSend`, so one
// reason is returned even when several keys are wrong. Settings are returned only once all three
// have been read.
std::expected<MaskingSettings, std::string> masking_settings_from_json(const Json& value) {
  if (!value.is_object()) return std::unexpected(wrong_type("nesne", value));
  // A required key holding a boolean; the reason names the key.
  auto flag = [&value](const char* key) -> std::expected<bool, std::string> {
    auto found = value.find(key);
    if (found == value.end()) return std::unexpected("`" + std::string(key) + "` anahtarı eksik");
    if (!found->is_boolean()) return std::unexpected("`" + std::string(key) + "`: " + wrong_type("mantıksal değer", *found));
    return found->get<bool>();
  };
  MaskingSettings settings;
  auto enabled = flag("enabled");
  if (!enabled) return std::unexpected(enabled.error());
  settings.enabled = *enabled;
  auto rules = value.find("rules");
  if (rules == value.end()) return std::unexpected(std::string("`rules` anahtarı eksik"));
  auto map = rule_map_from_json(*rules, "rules");
  if (!map) return std::unexpected(map.error());
  settings.rules = std::move(*map);
  auto ask = flag("askBeforeSend");
  if (!ask) return std::unexpected(ask.error());
  settings.ask_before_send = *ask;
  return settings;
}

std::string utc_timestamp_now() {
  const auto now = std::chrono::system_clock::now();
  const auto since_epoch = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
  std::int64_t seconds = since_epoch / 1'000'000'000;
  std::int64_t nanos = since_epoch % 1'000'000'000;
  // Division truncates toward zero, so a clock before 1970 leaves a negative remainder. One
  // nanosecond before the epoch gives 0 s and -1 ns, which becomes -1 s and 999999999 ns.
  if (nanos < 0) {
    nanos += 1'000'000'000;
    --seconds;
  }
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  // The reentrant form fills the local struct rather than a buffer shared between threads.
  gmtime_r(&t, &utc);
  char buffer[64];
  std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &utc);
  std::string text(buffer, n);
  if (nanos != 0) {
    char fraction[16];
    // Tries the shortest exact form first: 120000000 ns gives ".120", 120500000 gives ".120500"
    // and 1 gives ".000000001". The zero padding matters, since 5 ms must read ".005" and not
    // ".5".
    if (nanos % 1'000'000 == 0) {
      std::snprintf(fraction, sizeof fraction, ".%03lld", static_cast<long long>(nanos / 1'000'000));
    } else if (nanos % 1'000 == 0) {
      std::snprintf(fraction, sizeof fraction, ".%06lld", static_cast<long long>(nanos / 1'000));
    } else {
      std::snprintf(fraction, sizeof fraction, ".%09lld", static_cast<long long>(nanos));
    }
    text += fraction;
  }
  // "+" sorts below "." and below the digits, so texts with fractions of different lengths still
  // order by time: "05+00:00", then "05.120+00:00", then "05.120500+00:00".
  text += "+00:00";
  return text;
}

std::string new_uuid_v4() {
  std::array<unsigned char, 16> bytes{};
  // RAND_bytes returns 1 on success. On failure the process ends, because the zeroed array would
  // otherwise yield the same identifier each time.
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) std::abort();
  // The masks keep the random low bits and fix six bits in all, leaving 122 random. A byte of 0xAB
  // becomes 0x4B here, and 0xFF becomes 0xBF in the variant byte.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Hyphens before these bytes give groups of 8-4-4-4-12 digits: 32 digits and 4 hyphens fill
    // the 36 reserved.
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace orvane
