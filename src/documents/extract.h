// Extracting a file's text on the device.
//
// PDF pages give their text layer (poppler); a page without one is rendered and read by
// OCR. Both are printed lines, joined back into the paragraphs they were wrapped from
// (paragraphs.h), so that a value broken at a line end reaches detection whole. DOCX and
// UDF give their paragraphs and table rows. TXT is decoded from UTF-8, or
// from Windows-1254 (the legacy Turkish code page) when it is not valid UTF-8. PNG, JPEG
// and TIFF (every page) are read by OCR with the Turkish model. Paragraphs end with a line
// feed; pages are separated by an empty line.
//
// Work is done one page at a time, so memory follows the largest page, not the document;
// the monitor sees each finished page and may cancel between pages or inside OCR.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/app_error.h"
#include "documents/kinds.h"
#include "documents/monitor.h"

namespace orvane::documents {

// How one page's text was read.
struct PageReading {
  bool ocr = false;      // read by OCR from the page's picture, not from its text layer
  int confidence = -1;   // OCR's mean word confidence, 0 to 100; -1 for a text layer
  // OCR read the page unsurely, or read far fewer characters than the page seems to hold:
  // the text should be checked before it is sent.
  bool doubtful = false;
};

struct Extraction {
  std::string text;
  int pages = 1;
  int ocr_pages = 0;  // pages whose text came from OCR
  std::vector<PageReading> readings;  // one per page of a PDF or an image; none for others
};

// Fails with a Turkish reason (errors.h); `cancelled` when the monitor asked to stop.
Result<Extraction> extract(FileKind kind, std::string_view bytes, Monitor& monitor);

// A plain text file's characters: UTF-8 (a byte-order mark dropped), UTF-16 with its mark,
// otherwise Windows-1254, the code page Turkish Windows and Excel wrote text in; binary
// bytes (a NUL without a UTF-16 mark) fail with text_not_plain.
Result<std::string> decode_plain_text(std::string_view bytes);

// Line ends made line feeds, NUL and other C0 controls but tab and line feed dropped,
// trailing blanks of each line removed, runs of empty lines cut to one, the ends trimmed.
std::string tidy_text(std::string_view text);

}  // namespace orvane::documents
