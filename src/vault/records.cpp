// The record operations of an open vault: conversations, messages, mapping entries, the
// dictionary and the vault's settings. Statements are prepared afresh on every call; an
// operation that writes more than one statement runs them in one transaction, so it is
// stored whole or not at all.
#include "vault/records.h"

#include <openssl/rand.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "core/args.h"
#include "masking/turkish.h"
#include "vault/message_page.h"
#include "vault/sql.h"
#include "vault/text.h"
#include "vault/vault.h"

namespace orvane {
namespace {

constexpr std::size_t kMaxTitleChars = 120;
constexpr std::string_view kMaskingKey = "masking";
constexpr std::string_view kAutoLockKey = "auto_lock_minutes";

constexpr std::string_view kUpsertSetting =
    "INSERT INTO settings (key, value) VALUES (?1, ?2)\n"
    "             ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr std::string_view kReadSetting = "SELECT value FROM settings WHERE key = ?1";

AppError conversation_not_found() { return AppError::other("sohbet bulunamadı"); }

// A new mapping entry that contradicts the stored table: a token that would unmask to
// two values, or a value that would have two tokens.
AppError mask_clash(const std::string& what) {
  return AppError::other("Maskeleme tablosunda çakışma: " + what + ". Hiçbir şey kaydedilmedi; yeniden deneyin.");
}

// The stored value of a setting, or none when no row holds it.
Result<std::optional<std::string>> read_setting(sqlite3* db, std::string_view key) {
  sql::Statement read(db, kReadSetting);
  if (read.error()) return fail(*read.error());
  read.bind(1, key);
  auto row = read.step();
  if (!row) return fail(row.error());
  if (!*row) return std::optional<std::string>();
  return std::optional<std::string>(read.text(0));
}

Status write_setting(sqlite3* db, std::string_view key, std::string_view value) {
  sql::Statement upsert(db, kUpsertSetting);
  if (upsert.error()) return fail(*upsert.error());
  upsert.bind(1, key);
  upsert.bind(2, value);
  return upsert.run();
}

}  // namespace

// --- JSON forms ---

Json to_json(const Conversation& conversation) {
  Json out = Json::object();
  out["id"] = conversation.id;
  out["title"] = conversation.title;
  out["locality"] = conversation.locality;
  out["updatedAt"] = conversation.updated_at;
  return out;
}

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

MaskingSettings MaskingSettings::defaults() { return MaskingSettings{true, default_rules(), true}; }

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
  if (!rules->is_object()) return std::unexpected("`rules`: " + wrong_type("nesne", *rules));
  settings.rules.clear();
  for (const auto& [id, on] : rules->items()) {
    if (!on.is_boolean()) return std::unexpected("`rules." + id + "`: " + wrong_type("mantıksal değer", on));
    settings.rules[id] = on.get<bool>();
  }
  auto ask = flag("askBeforeSend");
  if (!ask) return std::unexpected(ask.error());
  settings.ask_before_send = *ask;
  return settings;
}

// --- Identifiers and times ---

std::string utc_timestamp_now() {
  const auto now = std::chrono::system_clock::now();
  const auto since_epoch = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
  std::int64_t seconds = since_epoch / 1'000'000'000;
  std::int64_t nanos = since_epoch % 1'000'000'000;
  if (nanos < 0) {
    nanos += 1'000'000'000;
    --seconds;
  }
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char buffer[64];
  std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &utc);
  std::string text(buffer, n);
  if (nanos != 0) {
    char fraction[16];
    if (nanos % 1'000'000 == 0) {
      std::snprintf(fraction, sizeof fraction, ".%03lld", static_cast<long long>(nanos / 1'000'000));
    } else if (nanos % 1'000 == 0) {
      std::snprintf(fraction, sizeof fraction, ".%06lld", static_cast<long long>(nanos / 1'000));
    } else {
      std::snprintf(fraction, sizeof fraction, ".%09lld", static_cast<long long>(nanos));
    }
    text += fraction;
  }
  text += "+00:00";
  return text;
}

std::string new_uuid_v4() {
  std::array<unsigned char, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) std::abort();
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

// --- Conversations and messages ---

Result<std::vector<Conversation>> Vault::conversations() {
  sql::Statement query(db_,
                       "SELECT id, title, locality, updated_at FROM conversations\n"
                       "             ORDER BY updated_at DESC, id");
  return sql::collect<Conversation>(query, [](const sql::Statement& row) {
    return std::optional(Conversation{row.text(0), row.text(1), row.text(2), row.text(3)});
  });
}

Result<std::string> Vault::create_conversation(std::string_view title) {
  std::string id = new_uuid_v4();
  const std::string now = utc_timestamp_now();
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

Status Vault::rename_conversation(std::string_view conversation_id, std::string_view title) {
  const std::string_view trimmed = vault_text::trim(title);
  if (trimmed.empty()) return fail(AppError::other("sohbet adı boş olamaz"));
  const std::string_view kept = vault_text::first_chars(trimmed, kMaxTitleChars);
  sql::Statement update(db_, "UPDATE conversations SET title = ?2 WHERE id = ?1");
  if (update.error()) return fail(*update.error());
  update.bind(1, conversation_id);
  update.bind(2, kept);
  if (auto done = update.run(); !done) return done;
  if (sql::changes(db_) == 0) return fail(conversation_not_found());
  return {};
}

Status Vault::delete_conversation(std::string_view conversation_id) {
  sql::Statement remove(db_, "DELETE FROM conversations WHERE id = ?1");
  if (remove.error()) return fail(*remove.error());
  remove.bind(1, conversation_id);
  if (auto done = remove.run(); !done) return done;
  if (sql::changes(db_) == 0) return fail(conversation_not_found());
  return {};
}

Result<std::vector<Message>> Vault::conversation_messages(std::string_view conversation_id) {
  sql::Statement query(db_,
                       "SELECT " ORVANE_MESSAGE_COLUMNS " FROM messages\n"
                       "             WHERE conversation_id = ?1 ORDER BY created_at, id");
  query.bind(1, conversation_id);
  return sql::collect<Message>(query, [](const sql::Statement& row) { return std::optional(message_from_row(row)); });
}

Result<std::string> Vault::insert_message(std::string_view conversation_id, std::string_view role,
                                          std::string_view content, std::optional<std::string_view> sent_content,
                                          const MessageMeta& meta) {
  if (role != "user" && role != "assistant") return fail(AppError::other("geçersiz rol: " + std::string(role)));
  std::string id = new_uuid_v4();
  const std::string now = utc_timestamp_now();
  {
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
    auto id = insert_message(conversation_id, "user", content, masked, meta);
    if (!id) return id;
    if (auto saved = insert_mask_entries(conversation_id, entries); !saved) return fail(saved.error());
    return id;
  });
}

Result<std::optional<StoredRequest>> Vault::stored_request(std::string_view request_id) {
  sql::Statement query(db_, "SELECT id, conversation_id, request_result FROM messages WHERE request_id = ?1");
  if (query.error()) return fail(*query.error());
  query.bind(1, request_id);
  auto row = query.step();
  if (!row) return fail(row.error());
  if (!*row) return std::optional<StoredRequest>();
  return std::optional(StoredRequest{query.text(0), query.text(1), query.optional_text(2)});
}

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
  sql::Statement update(db_,
                        "UPDATE messages SET delivery = 'clipboard', delivery_note = NULL\n"
                        "             WHERE id = ?1 AND role = 'user'\n"
                        "               AND (delivery IS NULL OR delivery IN ('stored', 'clipboard', 'failed'))");
  if (update.error()) return fail(*update.error());
  update.bind(1, message_id);
  return update.run();
}

Result<std::optional<std::string>> Vault::last_user_message(std::string_view conversation_id) {
  sql::Statement query(db_,
                       "SELECT id FROM messages WHERE conversation_id = ?1 AND role = 'user'\n"
                       "             ORDER BY created_at DESC, id DESC LIMIT 1");
  if (query.error()) return fail(*query.error());
  query.bind(1, conversation_id);
  auto row = query.step();
  if (!row) return fail(row.error());
  if (!*row) return std::optional<std::string>();
  return std::optional(query.text(0));
}

// --- Mapping tables ---

Result<MappingTable> Vault::mapping_table(std::string_view conversation_id) {
  auto now = probe_->now();
  if (!now) return fail(now.error());
  const std::string id(conversation_id);
  if (const MappingTable* kept = tables_.find(*now, id)) return *kept;
  sql::Statement query(db_,
                       "SELECT token, real_value, kind FROM mask_entries\n"
                       "             WHERE conversation_id = ?1 ORDER BY id");
  query.bind(1, conversation_id);
  auto entries = sql::collect<MaskEntry>(query, [](const sql::Statement& row) -> std::optional<MaskEntry> {
    const auto kind = entity_kind_from_rule_id(row.text(2));
    if (!kind) return std::nullopt;  // a kind this program does not know
    return MaskEntry{row.text(0), row.text(1), *kind, std::string(display_label(*kind))};
  });
  if (!entries) return fail(entries.error());
  MappingTable table = MappingTable::from_entries(std::move(*entries));
  tables_.keep(*now, id, table);
  return table;
}

Status Vault::insert_mask_entries(std::string_view conversation_id, std::span<const MaskEntry> entries) {
  if (entries.empty()) return {};
  sql::Statement insert(db_,
                        "INSERT INTO mask_entries\n"
                        "                 (conversation_id, token, real_value, real_key, kind, created_at)\n"
                        "             VALUES (?1, ?2, ?3, ?4, ?5, ?6)\n"
                        "             ON CONFLICT (conversation_id, token) DO NOTHING");
  if (insert.error()) return fail(*insert.error());
  sql::Statement holder(db_, "SELECT real_key FROM mask_entries WHERE conversation_id = ?1 AND token = ?2");
  if (holder.error()) return fail(*holder.error());
  for (const MaskEntry& entry : entries) {
    const std::string real_key = fold_key(entry.real);
    const std::string now = utc_timestamp_now();
    insert.reset();
    insert.bind(1, conversation_id);
    insert.bind(2, std::string_view(entry.token));
    insert.bind(3, std::string_view(entry.real));
    insert.bind(4, std::string_view(real_key));
    insert.bind(5, rule_id(entry.kind));
    insert.bind(6, std::string_view(now));
    if (auto done = insert.run(); !done) {
      if (sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_UNIQUE) {
        return fail(mask_clash(entry.token + " için kaydedilen değerin zaten başka bir simgesi var"));
      }
      return done;
    }
    if (sql::changes(db_) != 0) continue;
    // The token is taken. The same value under it is a repeat and changes nothing; a
    // different value would make the token unmask to two things.
    holder.reset();
    holder.bind(1, conversation_id);
    holder.bind(2, std::string_view(entry.token));
    auto row = holder.step();
    if (!row) return fail(row.error());
    if (*row && holder.text(0) != real_key) {
      return fail(mask_clash(entry.token + " başka bir değere ait"));
    }
  }
  return {};
}

Status Vault::save_mask_entries(std::string_view conversation_id, std::span<const MaskEntry> entries) {
  if (entries.empty()) return {};
  return sql::in_transaction(db_, [&] { return insert_mask_entries(conversation_id, entries); });
}

// --- Dictionary ---

Result<std::vector<DictEntry>> Vault::dictionary() {
  sql::Statement query(db_, "SELECT value, kind FROM dictionary ORDER BY created_at, id");
  return sql::collect<DictEntry>(query, [](const sql::Statement& row) -> std::optional<DictEntry> {
    const auto kind = entity_kind_from_rule_id(row.text(1));
    if (!kind) return std::nullopt;
    return DictEntry{row.text(0), *kind};
  });
}

Status Vault::add_dictionary_entry(std::string_view value, EntityKind kind) {
  const std::string_view trimmed = vault_text::trim(value);
  if (trimmed.empty()) return fail(AppError::other("boş ad eklenemez"));
  const std::string key = fold_key(trimmed);
  const std::string now = utc_timestamp_now();
  sql::Statement upsert(db_,
                        "INSERT INTO dictionary (value, value_key, kind, created_at) VALUES (?1, ?2, ?3, ?4)\n"
                        "             ON CONFLICT(value_key) DO UPDATE SET value = excluded.value, kind = excluded.kind");
  if (upsert.error()) return fail(*upsert.error());
  upsert.bind(1, trimmed);
  upsert.bind(2, std::string_view(key));
  upsert.bind(3, rule_id(kind));
  upsert.bind(4, std::string_view(now));
  forget_engine();
  return upsert.run();
}

Status Vault::remove_dictionary_entry(std::string_view value) {
  forget_engine();
  const std::string key = fold_key(value);
  sql::Statement remove(db_, "DELETE FROM dictionary WHERE value_key = ?1");
  if (remove.error()) return fail(*remove.error());
  remove.bind(1, std::string_view(key));
  return remove.run();
}

// --- Settings ---

Result<MaskingSettings> Vault::masking_settings() {
  auto stored = setting(kMaskingKey);
  if (!stored) return fail(stored.error());
  if (!*stored) return MaskingSettings::defaults();
  try {
    auto settings = masking_settings_from_json(Json::parse(**stored));
    if (!settings) return fail(AppError::other(settings.error()));
    return std::move(*settings);
  } catch (const Json::exception& error) {
    return fail(AppError::from_json(error));
  }
}

Status Vault::set_masking_settings(const MaskingSettings& settings) {
  if (auto unknown = first_unknown_rule(settings.rules)) return fail(AppError::unknown_rule(*unknown));
  forget_engine();
  return write_setting(db_, kMaskingKey, to_json(settings).dump());
}

Result<std::optional<std::string>> Vault::setting(std::string_view key) {
  auto now = probe_->now();
  if (!now) return fail(now.error());
  const std::string name(key);
  if (const std::optional<std::string>* kept = settings_.find(*now, name)) return *kept;
  auto stored = read_setting(db_, key);
  if (stored) settings_.keep(*now, name, *stored);
  return stored;
}

Status Vault::set_setting(std::string_view key, std::string_view value) {
  if (key == kMaskingKey) forget_engine();
  return write_setting(db_, key, value);
}

Result<std::uint32_t> Vault::auto_lock_minutes() {
  auto stored = setting(kAutoLockKey);
  if (!stored) return fail(stored.error());
  if (!*stored) return 0u;
  std::string_view text = **stored;
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::uint32_t minutes = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), minutes);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return 0u;
  return minutes;
}

Status Vault::set_auto_lock_minutes(std::uint32_t minutes) {
  if (minutes > kMaxAutoLockMinutes) {
    return fail(AppError::other("otomatik kilit süresi en fazla 24 saat olabilir"));
  }
  return write_setting(db_, kAutoLockKey, std::to_string(minutes));
}

Result<std::shared_ptr<const MaskingEngine>> Vault::masking_engine() {
  // Changes when another connection commits; this connection's own writes forget the
  // engine where they happen.
  auto now = probe_->now();
  if (!now) return fail(now.error());
  const std::int64_t version = now->data_version;
  if (engine_ && version == engine_data_version_) return engine_;

  auto settings = masking_settings();
  if (!settings) return fail(settings.error());
  KindSet kinds = enabled_kinds(settings->rules);
  auto entries = dictionary();
  if (!entries) return fail(entries.error());
  auto built = std::make_shared<const MaskingEngine>(std::move(*entries), std::move(kinds), settings->enabled);
  // Built from writes a transaction still holds: a rollback (of it or of a savepoint
  // inside it) would leave the kept engine describing data that is no longer there.
  if (now->in_transaction) return built;
  engine_ = std::move(built);
  engine_data_version_ = version;
  return engine_;
}

void Vault::forget_engine() { engine_.reset(); }

}  // namespace orvane
