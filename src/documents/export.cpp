/*
 * Turns text into a plain file or a small DOCX archive and moves it into place by renaming.
 * write_masked picks the writer and gives it a temporary path, which it removes again if writing
 * or renaming fails. For DOCX, the text is cut into lines, each line into pieces at its tabs, and
 * each piece is escaped; libzip then packs the resulting XML with two fixed parts.
 */
#include "documents/export.h"

#include <unistd.h>
#include <zip.h>

#include <fstream>
#include <system_error>

namespace orvane::documents {

namespace fs = std::filesystem;

namespace {

// The Override gives the document part its Word type, which the general xml default would not. Its
// part name must match the entry name used in write_docx.
constexpr std::string_view kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(</Types>)";

constexpr std::string_view kRootRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
    R"(</Relationships>)";

// Tabs and line feeds are cut out by the callers, so a control character met here, such as the CR
// of a CRLF ending, is dropped. The unsigned cast keeps UTF-8 bytes from 0x80 up, which a signed
// char would make negative.
void append_escaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20) out += c;  // XML 1.0 has no other C0 controls
    }
  }
}

// Empty pieces give no run: "a", two tabs and "b" become a run, two tab runs and a run. An empty
// line still yields an empty paragraph.
void append_paragraph(std::string& out, std::string_view line) {
  out += "<w:p>";
  std::size_t start = 0;
  auto run = [&](std::string_view piece) {
    if (piece.empty()) return;
    // Without xml:space="preserve", a reader may drop spaces at the ends of a piece.
    out += R"(<w:r><w:t xml:space="preserve">)";
    append_escaped(out, piece);
    out += "</w:t></w:r>";
  };
  for (std::size_t tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t', start)) {
    run(line.substr(start, tab - start));
    out += "<w:r><w:tab/></w:r>";
    start = tab + 1;
  }
  run(line.substr(start));
  out += "</w:p>";
}

Status write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing first brings buffered write errors into the stream state tested below; a failed open
  // shows there too.
  out.flush();
  if (!out) return fail(AppError::io("dosya yazılamadı: " + path.string()));
  return {};
}

Status write_docx(const fs::path& path, std::string_view text) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) return fail(AppError::io("dosya yazılamadı: " + path.string()));
  const std::string body = docx_document_xml(text);
  const std::pair<const char*, std::string_view> parts[] = {
      {"[Content_Types].xml", kContentTypes},
      {"_rels/.rels", kRootRels},
      {"word/document.xml", body},
  };
  for (const auto& [name, content] : parts) {
    // The final 0 tells libzip not to free the buffer, which stays owned here.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (source == nullptr || zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) < 0) {
      // libzip owns the source only once zip_file_add succeeds, so after a failed add it is freed
      // here.
      if (source != nullptr) zip_source_free(source);
      zip_discard(archive);
      return fail(AppError::io("dosya yazılamadı: " + path.string()));
    }
  }
  // The buffers above must live until here: libzip reads them when closing.
  if (zip_close(archive) != 0) {
    // A failed zip_close leaves the archive open, so it still has to be discarded.
    zip_discard(archive);
    return fail(AppError::io("dosya yazılamadı: " + path.string()));
  }
  return {};
}

}  // namespace

std::optional<ExportFormat> export_format_from_name(std::string_view name) {
  if (name == "txt") return ExportFormat::Txt;
  if (name == "docx") return ExportFormat::Docx;
  return std::nullopt;
}

std::string_view export_extension(ExportFormat format) {
  return format == ExportFormat::Docx ? "docx" : "txt";
}

std::string docx_document_xml(std::string_view text) {
  std::string out =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)";
  std::size_t start = 0;
  // A final newline adds an empty last paragraph: "a\n" gives "a" and "", and empty text gives one
  // empty paragraph.
  for (;;) {
    const std::size_t end = text.find('\n', start);
    append_paragraph(out, text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  out += "</w:body></w:document>";
  return out;
}

Status write_masked(const fs::path& destination, std::string_view text, ExportFormat format) {
  fs::path temporary = destination;
  // Appended to the full name, as in out.docx.yaziliyor-123, so the file stays in the
  // destination's directory and the rename within one file system.
  temporary += ".yaziliyor-" + std::to_string(::getpid());
  std::error_code ec;
  fs::remove(temporary, ec);
  Status written = format == ExportFormat::Docx ? write_docx(temporary, text) : write_file(temporary, text);
  if (!written) {
    fs::remove(temporary, ec);
    return written;
  }
  fs::rename(temporary, destination, ec);
  if (ec) {
    fs::remove(temporary, ec);
    return fail(AppError::from_filesystem(ec));
  }
  return {};
}

}  // namespace orvane::documents
