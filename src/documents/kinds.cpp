/*
 * Tells a file's kind from its bytes, leaning on the name just where they do not settle it, and
 * maps kinds to names and back. recognise tries fixed signatures first, then looks inside a ZIP
 * for the entry that marks a document. The extension decides between two matching ZIP kinds and is
 * the sole test for plain text.
 */
#include "documents/kinds.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

#include "documents/errors.h"
#include "documents/limits.h"
#include "documents/zip.h"

namespace orvane::documents {

namespace {

// Both lookups read this table; a kind left out of it would be named "txt".
constexpr std::array<std::pair<FileKind, std::string_view>, 7> kNames{{
    {FileKind::Pdf, "pdf"},
    {FileKind::Docx, "docx"},
    {FileKind::Udf, "udf"},
    {FileKind::Txt, "txt"},
    {FileKind::Png, "png"},
    {FileKind::Jpeg, "jpeg"},
    {FileKind::Tiff, "tiff"},
}};

bool starts_with(std::string_view bytes, std::string_view signature) {
  // substr clamps to the bytes there are, so a file shorter than the signature compares unequal.
  return bytes.substr(0, signature.size()) == signature;
}

std::string lower_extension(std::string_view file_name) {
  const auto dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext(file_name.substr(dot + 1));
  std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

}  // namespace

std::string_view kind_name(FileKind kind) {
  for (const auto& [k, name] : kNames) {
    if (k == kind) return name;
  }
  return "txt";
}

std::optional<FileKind> kind_from_name(std::string_view name) {
  for (const auto& [k, n] : kNames) {
    if (n == name) return k;
  }
  return std::nullopt;
}

Result<FileKind> recognise(std::string_view file_name, std::string_view bytes) {
  if (bytes.size() > kMaxFileBytes) return fail(errors::too_large());
  if (bytes.empty()) return fail(errors::empty_file());
  // A PDF may carry a few bytes of junk before its header; readers accept it in the first
  // kilobyte.
  if (bytes.substr(0, 1024).find("%PDF-") != std::string_view::npos) return FileKind::Pdf;
  if (starts_with(bytes, "\x89PNG\r\n\x1a\n")) return FileKind::Png;
  if (starts_with(bytes, "\xFF\xD8\xFF")) return FileKind::Jpeg;
  // The length is given because these signatures hold a NUL, at which a plain literal would be
  // cut: "MM\0*" would shrink to "MM".
  if (starts_with(bytes, std::string_view("II*\0", 4)) || starts_with(bytes, std::string_view("MM\0*", 4))) {
    return FileKind::Tiff;
  }
  const std::string ext = lower_extension(file_name);
  if (starts_with(bytes, "PK\x03\x04")) {
    auto archive = ZipArchive::open(bytes);
    if (!archive) return fail(archive.error());
    const bool docx = archive->has("word/document.xml");
    const bool udf = archive->has("content.xml");
    // With both entries present the name decides: "a.udf" falls through to Udf, other names give
    // Docx.
    if (docx && (!udf || ext != "udf")) return FileKind::Docx;
    if (udf) return FileKind::Udf;
    return fail(errors::zip_not_document());
  }
  if (ext == "txt" || ext == "text") return FileKind::Txt;
  return fail(errors::unsupported());
}

}  // namespace orvane::documents
