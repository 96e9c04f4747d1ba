/*
 * Sends a file's bytes to the reader of its format, then normalises the text that comes back. Size
 * is checked before any reader runs, and a failure or a cancellation returns before the tidying.
 * tidy_text walks the bytes once, building one line at a time and writing it out only when
 * something is left of it after trimming.
 */
#include "documents/extract.h"

#include "documents/errors.h"
#include "documents/formats.h"
#include "documents/limits.h"

namespace orvane::documents {

Result<Extraction> extract(FileKind kind, std::string_view bytes, Monitor& monitor) {
  if (bytes.size() > kMaxFileBytes) return fail(errors::too_large());
  Result<Extraction> out = [&]() -> Result<Extraction> {
    switch (kind) {
      case FileKind::Pdf: return formats::pdf(bytes, monitor);
      case FileKind::Docx: return formats::docx(bytes);
      case FileKind::Udf: return formats::udf(bytes);
      case FileKind::Txt: return formats::plain_text(bytes);
      case FileKind::Png:
      case FileKind::Jpeg:
      case FileKind::Tiff: return formats::image(bytes, monitor);
    }
    return fail(errors::unsupported());
  }();
  if (!out) return out;
  if (monitor.cancelled()) return fail(errors::cancelled());
  // Single-part formats count as one page done.
  if (monitor.pages() == 0) {
    monitor.set_pages(1);
    monitor.page_done();
  }
  out->text = tidy_text(out->text);
  return out;
}

std::string tidy_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t blank_run = 0;  // line feeds since the last visible character
  std::string line;
  auto flush_line = [&](bool newline) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (!line.empty()) {
      // Pending line feeds are written only ahead of a further line, so none trail at the end. The
      // cap of two leaves one empty line: "a\n\n\n\nb" has a run of four and becomes "a\n\nb".
      if (!out.empty()) out.append(std::min<std::size_t>(blank_run, 2), '\n');
      out += line;
      blank_run = 0;
      line.clear();
    }
    if (newline) ++blank_run;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      flush_line(true);
    } else if (c == '\n' || c == '\f' || c == '\v') {
      flush_line(true);
      if (c == '\f') ++blank_run;  // a page break reads as an empty line
    } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
      // Compared as unsigned, UTF-8 bytes from 0x80 up pass; as a signed char they would be
      // negative and dropped here.
      continue;
    } else {
      line += c;
    }
  }
  flush_line(false);
  // Leading blanks of the first line are kept only inside the text.
  const auto start = out.find_first_not_of(" \t");
  return start == std::string::npos ? std::string() : out.substr(start);
}

}  // namespace orvane::documents
