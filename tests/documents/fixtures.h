// Small documents made at test time with the real tools: PDFs and PNGs drawn with cairo
// and pango (so a PDF page has a real text layer, or only a picture of text like a
// scanned page), and DOCX/UDF archives written with libzip.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orvane::testing_support {

// One PDF page: its text, and whether it is drawn as an image (no text layer). The text
// is wrapped at the page's width as a word processor would; with `wrap_at`, the text is
// set so narrow that its first line ends just after that byte (a space or a hyphen).
struct PdfPage {
  std::string text;
  bool scanned = false;
  std::size_t wrap_at = 0;
};
std::string make_pdf(const std::vector<PdfPage>& pages);

// A PNG of the text, drawn black on white at 300 dpi in a large sans font. A `blur` above
// 1 draws it that many times smaller and blows it up again, grey on grey, as a phone's
// photo of a page in poor light would give it.
std::string make_png(const std::string& text, double blur = 1);

// A zip archive in memory of the named parts.
std::string make_zip(const std::vector<std::pair<std::string, std::string>>& parts);
// A DOCX whose body is `body_xml` (w: elements inside w:body).
std::string make_docx(const std::string& body_xml);
// A UDF whose content.xml is `content_xml`.
std::string make_udf(const std::string& content_xml);

}  // namespace orvane::testing_support
