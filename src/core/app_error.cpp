/*
 * Turns failures reported by the database engine, the credential store, the JSON library and the
 * file system into AppError values, and renders those values as text. File system errors funnel
 * into from_errno, which picks a sentence by error number, while database_fault does the same for
 * faults already classified. The chosen sentence is stored without its category prefix, which
 * display adds later according to the kind. No state is kept between calls, but the JSON and file
 * system paths also write the library's or system's own wording to the diagnostic log.
 */
#include "core/app_error.h"

#include <cerrno>
#include <cstring>

#include "core/diagnostics.h"

namespace orvane {

namespace {
// Shared by from_errno, which stores it, and out_of_space, which recognises a full disk by
// comparing against it, so both must keep using this one constant.
constexpr std::string_view kNoSpaceText = "Diskte yer kalmadı. Biraz yer açıp yeniden deneyin.";
}  // namespace

AppError AppError::from_database(std::string_view engine_text) {
  // The match is by substring and case-sensitive: "file is not a database" becomes WrongKey, while
  // "Encrypted" alone would stay a Database error with its text kept.
  if (engine_text.find("not a database") != std::string_view::npos ||
      engine_text.find("encrypted") != std::string_view::npos) {
    return wrong_key();
  }
  return database(std::string(engine_text));
}

AppError AppError::from_credential_store(std::string_view store_text) {
  return keychain(std::string(store_text));
}

AppError AppError::from_json(const nlohmann::json::exception& error) {
  diagnostics::warn(std::string("JSON: ") + error.what());
  // The JSON library numbers its type errors 3xx: 302 (wrong value type) lands here, while a parse
  // error such as 101 gets the message below.
  if (error.id >= 300 && error.id < 400) {
    return other("Kayıtlı veri beklenen türde değil; ayarları yeniden kaydedin.");
  }
  return other("Kayıtlı veri okunamadı; ayarları yeniden kaydedin.");
}

AppError AppError::from_filesystem(const std::error_code& error) {
  // Only these two categories carry system error numbers; another category's value would be
  // misread as an errno, so it gets the general message.
  if (error.category() == std::generic_category() || error.category() == std::system_category()) {
    return from_errno(error.value());
  }
  diagnostics::warn("dosya: " + error.message());
  return io("Dosya işlemi başarısız oldu; yeniden deneyin.");
}

AppError AppError::from_filesystem(const std::filesystem::filesystem_error& error) {
  return from_filesystem(error.code());
}

bool AppError::out_of_space() const {
  // Equality covers kind and full text, so an error rebuilt with extra wording no longer counts.
  // An exceeded quota does count, because from_errno gives EDQUOT and ENOSPC the same sentence.
  return *this == io(std::string(kNoSpaceText)) || *this == database_fault(DatabaseFault::DiskFull);
}

AppError AppError::from_errno(int code) {
  diagnostics::warn(std::string("dosya: ") + std::strerror(code));
  switch (code) {
    case ENOSPC:
    case EDQUOT:
      return io(std::string(kNoSpaceText));
    case EROFS:
      return io("Disk salt okunur; yazılamadı. Yazılabilir bir konum seçin.");
    case EACCES:
    case EPERM:
      return io("Bu konuma erişim izni yok. Başka bir konum seçin ya da izinleri denetleyin.");
    case ENOENT:
    case ENOTDIR:
      return io("Dosya ya da klasör bulunamadı.");
    case EISDIR:
      return io("Seçilen yol bir klasör; bir dosya seçin.");
    case EEXIST:
      return io("Bu adda bir dosya zaten var.");
    case ELOOP:
      return io("Yol bir sembolik bağlantıdan geçiyor; güvenlik gereği kullanılmadı.");
    case ENAMETOOLONG:
      return io("Dosya yolu çok uzun; daha kısa bir yol seçin.");
    case EIO:
      return io("Disk okunurken ya da yazılırken hata oluştu. Diski denetleyip yeniden deneyin.");
    default:
      return io("Dosya işlemi başarısız oldu (sistem hata kodu " + std::to_string(code) + "); yeniden deneyin.");
  }
}

AppError AppError::database_fault(DatabaseFault fault) {
  switch (fault) {
    case DatabaseFault::DiskFull:
      return database("Diskte yer kalmadı; değişiklik kaydedilmedi. Biraz yer açıp yeniden deneyin.");
    case DatabaseFault::ReadOnly:
      return database("Kasa dosyası salt okunur; değişiklik kaydedilmedi. Dosyanın yazma iznini denetleyin.");
    case DatabaseFault::Busy:
      return database("Kasa şu anda başka bir işlemle meşgul. Biraz sonra yeniden deneyin.");
    case DatabaseFault::Corrupt:
      return database("Kasa dosyası bozulmuş. Bir kasa yedeğinden geri yükleyin.");
    case DatabaseFault::MissingConversation:
      // This fault has kind Other, so display shows it without the database prefix that the
      // remaining faults receive.
      return conversation_not_found();
    case DatabaseFault::Disk:
      return database("Kasa dosyası okunurken ya da yazılırken disk hatası oluştu; değişiklik kaydedilmedi. Diski denetleyip yeniden deneyin.");
    case DatabaseFault::Unexpected:
      return database("Kasada beklenmeyen bir hata oluştu; değişiklik kaydedilmedi. Yeniden deneyin.");
  }
  // Reached only by a value outside the enumerators, since each case returns. With no default
  // label, compilers that check switches can report a newly added fault.
  return database("Kasada beklenmeyen bir hata oluştu; değişiklik kaydedilmedi. Yeniden deneyin.");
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

// Prefixes are added here, so stored text must not contain them: ENOENT displays as "Dosya hatası:
// Dosya ya da klasör bulunamadı." Passing a displayed Io error back into io() would double the
// prefix.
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
