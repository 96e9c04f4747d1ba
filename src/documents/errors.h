// The Turkish sentences a failed import shows. Every one is an AppError of kind Other, so
// the page shows it as written.
#pragma once

#include <string_view>

#include "core/app_error.h"

namespace orvane::documents::errors {

// The view is copied into a std::string before it is handed on. The sentences below all pass
// through here, so a change of kind on this line reaches the whole set.
inline AppError said(std::string_view text) { return AppError::other(std::string(text)); }

// The 100 MB is typed into the sentence, not taken from a constant, so a changed limit needs this
// text edited too.
inline AppError too_large() { return said("Dosya çok büyük: en fazla 100 MB eklenebilir."); }
inline AppError empty_file() { return said("Dosya boş."); }
inline AppError unsupported() {
  return said("Bu dosya türü desteklenmiyor. PDF, DOCX, UDF, TXT, PNG, JPEG ya da TIFF ekleyin.");
}
inline AppError cancelled() { return said("Belge işleme iptal edildi."); }

inline AppError pdf_locked() {
  return said("Bu PDF parola ile korunuyor. Parolasız bir kopyasını ekleyin.");
}
inline AppError pdf_damaged() { return said("PDF dosyası bozuk ya da okunamıyor."); }

inline AppError zip_damaged() { return said("Belge arşivi bozuk ya da okunamıyor."); }
// For an archive that opens but holds neither format; one that cannot be read has zip_damaged.
inline AppError zip_not_document() {
  return said("Bu arşiv bir Word (DOCX) ya da UYAP (UDF) belgesi değil.");
}
inline AppError zip_too_many_entries() {
  return said("Belge arşivinde olağan dışı sayıda dosya var; güvenlik için açılmadı.");
}
inline AppError zip_too_large_unpacked() {
  return said("Belge arşivinin açılmış hâli çok büyük; güvenlik için açılmadı.");
}
// A DTD can define entities that expand to enormous text or point to outside files, so its
// presence alone is given as the reason.
inline AppError xml_with_dtd() {
  return said("Belge, güvenlik nedeniyle kabul edilmeyen bir DTD (varlık tanımı) içeriyor.");
}
inline AppError xml_damaged() { return said("Belgenin XML içeriği bozuk."); }

inline AppError text_not_plain() { return said("Bu dosya düz metin değil."); }

// The limit counts pixels, not file bytes: 8000 x 5000 is exactly 40 megapixels, and a small
// compressed file can unpack to more.
inline AppError image_too_large() {
  return said("Görüntü çok büyük: en fazla 40 megapiksel işlenebilir.");
}
inline AppError image_damaged() { return said("Görüntü dosyası bozuk ya da okunamıyor."); }
inline AppError ocr_unavailable() {
  return said("Türkçe metin tanıma verisi bulunamadı (tesseract-ocr-tur paketi gerekli).");
}
inline AppError ocr_failed() { return said("Sayfadaki metin tanınamadı."); }

// Measures the text taken out, not the file, so a compressed document far below 100 MB can still
// end here.
inline AppError text_too_long() {
  return said("Belgeden çıkan metin çok uzun (en fazla 32 MB); güvenlik için okunmadı.");
}
inline AppError xml_too_many_elements() {
  return said("Belgede olağan dışı sayıda öğe var; güvenlik için açılmadı.");
}
// The adjacent literals join into one sentence; the space before the first closing quote keeps the
// words apart.
inline AppError udf_spans_invalid() {
  return said("UDF belgesinin metin parçaları birbirine karışıyor ya da metnin dışını gösteriyor; "
              "belge bozuk ya da kasıtlı olarak hazırlanmış.");
}

// The extraction runs in a process of its own with bounded memory and time; these are its
// ends other than a result or one of the reasons above.
inline AppError unsafe_memory() {
  return said("Bu dosya güvenli biçimde okunamadı: okunması izin verilenden fazla bellek gerektiriyor.");
}
inline AppError unsafe_time() {
  return said("Bu dosya güvenli biçimde okunamadı: okunması izin verilenden uzun sürüyor.");
}
inline AppError unsafe_crash() {
  return said("Bu dosya güvenli biçimde okunamadı: belge okuyucu beklenmedik biçimde durdu.");
}
inline AppError reader_unavailable() {
  return said("Belge okuyucu başlatılamadı; program kurulumunu denetleyin.");
}
// Tells of a pause rather than a fault: the scanned pages wait for the user's consent.
inline AppError needs_confirmation() {
  return said("Bu belgenin taranmış sayfalarını okumak için onayınız bekleniyor.");
}

}  // namespace orvane::documents::errors
