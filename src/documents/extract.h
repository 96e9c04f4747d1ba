// Extracting a file's text on the device.
//
// PDF pages give their text layer (poppler); a page without one is rendered and read by
// OCR. DOCX and UDF give their paragraphs and table rows. TXT is decoded from UTF-8, or
// from Windows-1254 (the legacy Turkish code page) when it is not valid UTF-8. PNG, JPEG
// and TIFF (every page) are read by OCR with the Turkish model. Paragraphs end with a line
// feed; pages are separated by an empty line.
//
// Work is done one page at a time, so memory follows the largest page, not the document;
// the monitor sees each finished page and may cancel between pages or inside OCR.
#pragma once

#include <string>
#include <string_view>

#include "core/app_error.h"
#include "documents/kinds.h"
#include "documents/monitor.h"

namespace orvane::documents {

struct Extraction {
  std::string text;
  int pages = 1;
  int ocr_pages = 0;  // pages whose text came from OCR
};

// Fails with a Turkish reason (errors.h); `cancelled` when the monitor asked to stop.
Result<Extraction> extract(FileKind kind, std::string_view bytes, Monitor& monitor);

// Line ends made line feeds, NUL and other C0 controls but tab and line feed dropped,
// trailing blanks of each line removed, runs of empty lines cut to one, the ends trimmed.
std::string tidy_text(std::string_view text);

}  // namespace orvane::documents
