// TXT: UTF-8 (with or without a byte-order mark), UTF-16 with a byte-order mark, and
// otherwise Windows-1254, the code page Turkish Windows wrote plain text in for decades;
// every byte sequence decodes in it, so a legacy file never fails to open. A file with NUL
// bytes and no UTF-16 mark is binary, not text.
#include <unicode/unistr.h>

#include "core/utf8.h"
#include "documents/errors.h"
#include "documents/formats.h"

namespace orvane::documents::formats {

namespace {

Result<std::string> convert(std::string_view bytes, const char* charset) {
  icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), charset);
  if (text.isBogus()) return fail(errors::text_not_plain());
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

Result<Extraction> plain_text(std::string_view bytes) {
  // Decoding never shortens a text by much, and Windows-1254 can only lengthen it.
  if (auto within = within_text_caps(0, bytes.size()); !within) return fail(within.error());
  auto text = decode_plain_text(bytes);
  if (!text) return fail(text.error());
  Extraction out;
  out.text = std::move(*text);
  return out;
}

}  // namespace orvane::documents::formats

namespace orvane::documents {

Result<std::string> decode_plain_text(std::string_view bytes) {
  using formats::convert;
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    auto text = convert(bytes, bytes.starts_with("\xFF\xFE") ? "UTF-16LE" : "UTF-16BE");
    if (!text) return fail(text.error());
    // The converter keeps the mark as U+FEFF.
    if (text->starts_with("\xEF\xBB\xBF")) text->erase(0, 3);
    return text;
  }
  if (bytes.find('\0') != std::string_view::npos) return fail(errors::text_not_plain());
  if (utf8::is_valid(bytes)) return std::string(bytes);
  return convert(bytes, "windows-1254");
}

}  // namespace orvane::documents
