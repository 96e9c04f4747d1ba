// The settings of an open vault, and the masking engine its settings and dictionary make.
// Statements are prepared afresh on every call; an operation that writes more than one
// statement runs them in one transaction, so it is stored whole or not at all.
#include <charconv>
#include <memory>
#include <optional>
#include <string>

#include "vault/records.h"
#include "vault/sql.h"
#include "vault/vault.h"

namespace orvane {
namespace {

constexpr std::string_view kMaskingKey = "masking";
constexpr std::string_view kAutoLockKey = "auto_lock_minutes";

constexpr std::string_view kUpsertSetting =
    "INSERT INTO settings (key, value) VALUES (?1, ?2)\n"
    "             ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr std::string_view kReadSetting = "SELECT value FROM settings WHERE key = ?1";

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
