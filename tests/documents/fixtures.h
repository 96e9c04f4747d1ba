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

// A PDF of the given objects (numbered from 1; the first is the catalog), with its
// cross-reference table.
std::string make_pdf_of_objects(const std::vector<std::string>& objects);

// Hostile files, small on disk and huge once read the naive way:
// a UDF of a 256 KiB content block and 20,000 paragraphs whose spans all cover the whole
// block (5 GB of text if each span were copied);
std::string make_udf_span_bomb();
// a PDF page whose text layer is a line of 500 characters drawn by a form that is drawn
// 1,000 times by a form drawn 1,000 times (half a billion characters);
std::string make_pdf_text_layer_bomb();
// a DOCX of three million empty paragraphs (18 MB of XML, some 30 KB zipped);
std::string make_docx_element_bomb();
// a PDF of `pages` blank pages (each one would be sent to OCR), by default of a fifth of
// an inch, which keeps their OCR, once agreed to, quick.
std::string make_blank_pdf(int pages, int width = 15, int height = 15);

}  // namespace orvane::testing_support
