#include "core/app_error.h"

namespace orvane {

AppError AppError::from_database(std::string_view engine_text) {
  if (engine_text.find("not a database") != std::string_view::npos ||
      engine_text.find("encrypted") != std::string_view::npos) {
    return wrong_key();
  }
  return database(std::string(engine_text));
}

AppError AppError::from_credential_store(std::string_view store_text) {
  return keychain(std::string(store_text));
}

AppError AppError::from_json(const nlohmann::json::exception& error) { return other(error.what()); }

AppError AppError::from_filesystem(const std::error_code& error) { return io(error.message()); }

AppError AppError::from_filesystem(const std::filesystem::filesystem_error& error) {
  return io(error.code().message());
}

std::string_view AppError::name() const {
  switch (kind_) {
    case Kind::VaultMissing: return "VaultMissing";
    case Kind::VaultLocked: return "VaultLocked";
    case Kind::VaultAlreadyExists: return "VaultAlreadyExists";
    case Kind::WrongKey: return "WrongKey";
    case Kind::InvalidRecoveryPhrase: return "InvalidRecoveryPhrase";
    case Kind::Keychain: return "Keychain";
    case Kind::UnknownRule: return "UnknownRule";
    case Kind::Database: return "Database";
    case Kind::Io: return "Io";
    case Kind::Other: return "Other";
  }
  return "Other";
}

std::string AppError::display() const {
  switch (kind_) {
    case Kind::VaultMissing: return "Kasa bulunamadı. Önce kasa kurulumunu tamamlayın.";
    case Kind::VaultLocked: return "Kasa kilitli. Önce kasayı açın.";
    case Kind::VaultAlreadyExists: return "Bu cihazda zaten bir kasa var.";
    case Kind::WrongKey: return "Kasa açılamadı \u2014 anahtar veya parola hatalı.";
    case Kind::InvalidRecoveryPhrase: return "Kurtarma ifadesi geçersiz: " + text_;
    case Kind::Keychain: return "Anahtar zinciri hatası: " + text_;
    case Kind::UnknownRule: return "Geçersiz kural kimliği: " + text_;
    case Kind::Database: return "Veritabanı hatası: " + text_;
    case Kind::Io: return "Dosya hatası: " + text_;
    case Kind::Other: return text_;
  }
  return text_;
}

}  // namespace orvane
