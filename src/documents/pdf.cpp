// PDF: the words of each page's text layer through poppler, with their boxes, so that the
// printed lines can be joined back into paragraphs; a page without a text layer is
// rendered to grey pixels and read by OCR. Pages are made, read and dropped one at a time.
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "documents/errors.h"
#include "documents/formats.h"
#include "documents/limits.h"
#include "documents/ocr.h"
#include "documents/paragraphs.h"

namespace orvane::documents::formats {

namespace {

void silent(const std::string&, void*) {}

bool blank(std::string_view text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

// The page's words in poppler's reading order, grouped into the lines they were printed
// on: a word starts a new line when it stands beside neither the line's height nor after
// its last word.
std::vector<PrintedLine> printed_lines(const std::vector<poppler::text_box>& boxes) {
  std::vector<PrintedLine> lines;
  for (const poppler::text_box& box : boxes) {
    const poppler::byte_array utf8 = box.text().to_utf8();
    std::string text(utf8.begin(), utf8.end());
    if (blank(text)) continue;
    const poppler::rectf r = box.bbox();
    PrintedWord word{std::move(text), {r.left(), r.top(), r.right(), r.bottom()}, box.has_space_after()};
    const double middle = (word.box.top + word.box.bottom) / 2;
    bool same_line = !lines.empty();
    if (same_line) {
      const Rect& line = lines.back().box;
      const Rect& last = lines.back().words.back().box;
      same_line = middle > line.top && middle < line.bottom && word.box.left >= last.left;
    }
    if (!same_line) {
      lines.push_back({{}, word.box, false});
    } else {
      Rect& line = lines.back().box;
      line.left = std::min(line.left, word.box.left);
      line.top = std::min(line.top, word.box.top);
      line.right = std::max(line.right, word.box.right);
      line.bottom = std::max(line.bottom, word.box.bottom);
    }
    lines.back().words.push_back(std::move(word));
  }
  return lines;
}

// The resolution at which the page fits the pixel limits: kOcrDpi unless the page is huge.
double render_dpi(const poppler::page& page) {
  const poppler::rectf box = page.page_rect(poppler::media_box);
  const double inches_w = std::max(box.width(), 1.0) / 72.0;
  const double inches_h = std::max(box.height(), 1.0) / 72.0;
  double dpi = kOcrDpi;
  dpi = std::min(dpi, static_cast<double>(kMaxImageSide) / inches_w);
  dpi = std::min(dpi, static_cast<double>(kMaxImageSide) / inches_h);
  dpi = std::min(dpi, std::sqrt(static_cast<double>(kMaxImagePixels) / (inches_w * inches_h)));
  return std::max(dpi, 1.0);
}

// The text layer's paragraphs. A page whose text mostly runs sideways (a landscape table
// turned on the page) has no lines to rebuild from the boxes: poppler's own layout is kept.
std::string page_text(const poppler::page& page) {
  const std::vector<poppler::text_box> boxes = page.text_list();
  const auto sideways = std::count_if(boxes.begin(), boxes.end(), [](const poppler::text_box& box) {
    return box.rotation() != 0;
  });
  if (sideways * 2 <= static_cast<std::ptrdiff_t>(boxes.size())) return rebuild_paragraphs(printed_lines(boxes));
  const poppler::byte_array utf8 = page.text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
  return std::string(utf8.begin(), utf8.end());
}

Result<Ocr::Page> ocr_page(const poppler::page& page, std::unique_ptr<Ocr>& ocr, const Monitor& monitor) {
  if (!ocr) {
    auto made = Ocr::turkish();
    if (!made) return fail(made.error());
    ocr = std::move(*made);
  }
  poppler::page_renderer renderer;
  renderer.set_image_format(poppler::image::format_gray8);
  renderer.set_render_hints(poppler::page_renderer::antialiasing | poppler::page_renderer::text_antialiasing);
  const double dpi = render_dpi(page);
  poppler::image image = renderer.render_page(&page, dpi, dpi);
  if (!image.is_valid()) return fail(errors::pdf_damaged());
  return ocr->read_gray(reinterpret_cast<const unsigned char*>(image.const_data()), image.width(),
                        image.height(), image.bytes_per_row(), static_cast<int>(dpi), monitor);
}

}  // namespace

Result<Extraction> pdf(std::string_view bytes, Monitor& monitor) {
  static const bool quieted = [] {
    poppler::set_debug_error_function(silent, nullptr);
    return true;
  }();
  (void)quieted;
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return fail(errors::too_large());
  std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!doc) {
    // poppler gives no document for a file it cannot decrypt without a password as well.
    if (bytes.find("/Encrypt") != std::string_view::npos) return fail(errors::pdf_locked());
    return fail(errors::pdf_damaged());
  }
  if (doc->is_locked()) return fail(errors::pdf_locked());
  const int pages = doc->pages();
  if (pages <= 0) return fail(errors::pdf_damaged());
  monitor.set_pages(pages);
  Extraction out;
  out.pages = pages;
  std::unique_ptr<Ocr> ocr;
  for (int i = 0; i < pages; ++i) {
    if (monitor.cancelled()) return fail(errors::cancelled());
    std::unique_ptr<poppler::page> page(doc->create_page(i));
    if (!page) return fail(errors::pdf_damaged());
    monitor.page_started(false);
    std::string text = page_text(*page);
    PageReading reading;
    if (blank(text)) {
      monitor.page_started(true);
      auto read = ocr_page(*page, ocr, monitor);
      if (!read) return fail(read.error());
      text = std::move(read->text);
      reading = read->reading;
      ++out.ocr_pages;
    }
    if (auto within = within_text_caps(text.size(), out.text.size()); !within) return fail(within.error());
    out.readings.push_back(reading);
    if (i > 0) out.text += "\n\n";
    out.text += text;
    monitor.page_done();
  }
  return out;
}

}  // namespace orvane::documents::formats
