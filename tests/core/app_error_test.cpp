/*
 * Pins down the texts a user sees for AppError. The first test builds errors through their
 * factories and compares name, display text and wire form; the others feed in messages and codes
 * from the database, the credential store, the JSON parser and the system, and check which error
 * each becomes. The texts are compared in full, so any change of wording has to be made here too.
 */
#include "core/app_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <utility>

namespace orvane {
namespace {

// `name` is also printed when a comparison fails, to tell which row it was.
struct DisplayCase {
  AppError error;
  const char* name;
  const char* display;
};

TEST(AppError, DisplayTextsAndNames) {
  const DisplayCase cases[] = {
      {AppError::vault_missing(), "VaultMissing", "Kasa bulunamadı. Önce kasa kurulumunu tamamlayın."},
      {AppError::vault_locked(), "VaultLocked", "Kasa kilitli. Önce kasayı açın."},
      {AppError::vault_already_exists(), "VaultAlreadyExists", "Bu cihazda zaten bir kasa var."},
      {AppError::wrong_key(), "WrongKey", "Kasa açılamadı \xE2\x80\x94 anahtar veya parola hatalı."},
      {AppError::invalid_recovery_phrase("12 kelime olmalı"), "InvalidRecoveryPhrase",
       "Kurtarma ifadesi geçersiz: 12 kelime olmalı"},
      {AppError::keychain("x"), "Keychain", "Anahtar zinciri hatası: x"},
      {AppError::unknown_rule("foo"), "UnknownRule", "Geçersiz kural kimliği: foo"},
      {AppError::database("disk I/O error"), "Database", "Veritabanı hatası: disk I/O error"},
      {AppError::io("Permission denied"), "Io", "Dosya hatası: Permission denied"},
      {AppError::other("sohbet kimliği gerekli"), "Other", "sohbet kimliği gerekli"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.display(), c.display) << c.name;
    EXPECT_EQ(c.error.name(), c.name);
    // The wire form is the display text as a JSON string, nothing else.
    EXPECT_EQ(c.error.to_json(), Json(c.display));
    // Also compares the serialized bytes, so the quoting and escaping of the Turkish text are
    // covered as well as the value.
    EXPECT_EQ(c.error.to_json().dump(), Json(std::string(c.display)).dump());
  }
}

TEST(AppError, DatabaseConversion) {
  // Both messages contain "not a database", and the error is reported as a wrong key rather than
  // as a database fault.
  EXPECT_EQ(AppError::from_database("file is not a database"), AppError::wrong_key());
  EXPECT_EQ(AppError::from_database("file is encrypted or is not a database"), AppError::wrong_key());
  // Plain case-sensitive search: other spellings stay database errors.
  EXPECT_EQ(AppError::from_database("Not A Database").kind(), AppError::Kind::Database);
  // Any other database message is kept word for word behind the Turkish prefix.
  auto e = AppError::from_database("UNIQUE constraint failed: dictionary.value");
  EXPECT_EQ(e.display(), "Veritabanı hatası: UNIQUE constraint failed: dictionary.value");
}

TEST(AppError, OtherConversions) {
  EXPECT_EQ(AppError::from_credential_store("No matching entry found in secure storage").display(),
            "Anahtar zinciri hatası: No matching entry found in secure storage");
  try {
    // An unclosed object makes the parser throw, which provides a genuine library exception to
    // convert.
    Json parsed = Json::parse("{");
    (void)parsed;
    // FAIL leaves the test function, so a parse that did not throw cannot pass unnoticed.
    FAIL() << "parse should throw";
  } catch (const nlohmann::json::exception& ex) {
    auto e = AppError::from_json(ex);
    EXPECT_EQ(e.kind(), AppError::Kind::Other);
    // The parser's own English message is not carried over; the user is told what to do instead.
    EXPECT_EQ(e.display(), "Kayıtlı veri okunamadı; ayarları yeniden kaydedin.");
  }
}

// The system's causes a user can meet, each as a Turkish sentence; the English system
// text never reaches the display.
TEST(AppError, SystemErrorsSayWhatToDo) {
  // The first four codes have sentences of their own. EXDEV has none and shows the fallback, which
  // prints the number; 18 is its value on Linux and macOS.
  const std::pair<int, const char*> cases[] = {
      {ENOSPC, "Dosya hatası: Diskte yer kalmadı. Biraz yer açıp yeniden deneyin."},
      {EROFS, "Dosya hatası: Disk salt okunur; yazılamadı. Yazılabilir bir konum seçin."},
      {EACCES, "Dosya hatası: Bu konuma erişim izni yok. Başka bir konum seçin ya da izinleri denetleyin."},
      {ENOENT, "Dosya hatası: Dosya ya da klasör bulunamadı."},
      {EXDEV, "Dosya hatası: Dosya işlemi başarısız oldu (sistem hata kodu 18); yeniden deneyin."},
  };
  for (const auto& [code, display] : cases) {
    EXPECT_EQ(AppError::from_errno(code).display(), display);
    // The generic category uses errno values, so both routes must give the same sentence for one
    // code.
    EXPECT_EQ(AppError::from_filesystem(std::error_code(code, std::generic_category())).display(), display);
  }
  EXPECT_EQ(AppError::database_fault(AppError::DatabaseFault::MissingConversation), AppError::other("sohbet bulunamadı"));
}

}  // namespace
}  // namespace orvane
