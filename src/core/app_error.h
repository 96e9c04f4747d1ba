// AppError: the program's one error type.
//
// Every fallible operation of the core returns its value or an AppError. Ten variants,
// each with a fixed Turkish display text; the display text is all that crosses the
// command boundary (as a JSON string). An error made from another error keeps only
// that error's text.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "core/json.h"

namespace orvane {

class AppError {
 public:
  enum class Kind {
    VaultMissing,
    VaultLocked,
    VaultAlreadyExists,
    WrongKey,
    InvalidRecoveryPhrase,
    Keychain,
    UnknownRule,
    Database,
    Io,
    Other,
  };

  static AppError vault_missing() { return AppError(Kind::VaultMissing, {}); }
  static AppError vault_locked() { return AppError(Kind::VaultLocked, {}); }
  static AppError vault_already_exists() { return AppError(Kind::VaultAlreadyExists, {}); }
  static AppError wrong_key() { return AppError(Kind::WrongKey, {}); }
  static AppError invalid_recovery_phrase(std::string text) {
    return AppError(Kind::InvalidRecoveryPhrase, std::move(text));
  }
  static AppError keychain(std::string text) { return AppError(Kind::Keychain, std::move(text)); }
  static AppError unknown_rule(std::string text) { return AppError(Kind::UnknownRule, std::move(text)); }
  static AppError database(std::string text) { return AppError(Kind::Database, std::move(text)); }
  static AppError io(std::string text) { return AppError(Kind::Io, std::move(text)); }
  static AppError other(std::string text) { return AppError(Kind::Other, std::move(text)); }
  // "sohbet bulunamadı": the conversation named is not in the vault.
  static AppError conversation_not_found() { return other("sohbet bulunamadı"); }

  // Conversions from the errors of the libraries the core uses.
  // SQLCipher: an error text containing "not a database" or "encrypted" means the key
  // does not open the file (WrongKey, text dropped); anything else is Database.
  static AppError from_database(std::string_view engine_text);
  static AppError from_credential_store(std::string_view store_text);
  static AppError from_json(const nlohmann::json::exception& error);
  static AppError from_filesystem(const std::error_code& error);
  static AppError from_filesystem(const std::filesystem::filesystem_error& error);
  // A system error number as Io with a Turkish sentence that says what to do (the
  // system's own text is English and goes to the diagnostic log only).
  static AppError from_errno(int code);

  // The database failures a user can meet, each as a Turkish sentence that says what to
  // do. The engine's own text never reaches the user.
  enum class DatabaseFault { DiskFull, ReadOnly, Busy, Corrupt, MissingConversation, Disk, Unexpected };
  static AppError database_fault(DatabaseFault fault);

  // Whether the error says the disk (or the user's quota) is full, from the file system
  // or from the database engine.
  bool out_of_space() const;

  Kind kind() const { return kind_; }
  // The variant's payload (empty for the four variants that carry none).
  const std::string& text() const { return text_; }
  // The variant name, as in the error's debug form ("VaultLocked").
  std::string_view name() const;
  // What the user reads.
  std::string display() const;
  // The wire form: the display text as a JSON string.
  Json to_json() const { return Json(display()); }

  friend bool operator==(const AppError&, const AppError&) = default;

 private:
  AppError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind_;
  std::string text_;
};

template <class T>
using Result = std::expected<T, AppError>;
using Status = std::expected<void, AppError>;

// Shorthand for returning an error from a function that returns Result<T>.
inline std::unexpected<AppError> fail(AppError error) { return std::unexpected(std::move(error)); }

}  // namespace orvane
