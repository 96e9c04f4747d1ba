/*
 * Builds document files in memory and returns each as a string of bytes. Drawn text goes through
 * one pango routine, either straight onto a PDF page, where it stays text, or into a 300 dpi image
 * that becomes a scanned page or a PNG. DOCX and UDF files are XML strings packed by the zip
 * builder, and the PDFs that cairo would not produce are written object by object with a computed
 * cross-reference table. The large samples are built by repeating a small piece and handing it to
 * these same builders. The functions share no state beyond the helper's environment variable,
 * which is set during static initialisation, before any test runs.
 */
#include "documents/fixtures.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace orvane::testing_support {

namespace {

// Jobs made by the suites start the built helper (unless the environment names another).
[[maybe_unused]] const bool kHelperNamed = [] {
#ifdef ORVANE_EXTRACT_WORKER_HOST
  // The last argument 0 keeps a value that is already in the environment.
  setenv("ORVANE_EXTRACT_HELPER", ORVANE_EXTRACT_WORKER_HOST, 0);
#endif
  return true;
}();

// Cairo calls this once for each block of output, so the pieces must be appended in order. The
// closure is the caller's string, which has to outlive the surface that writes to it.
cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The width in which the first line of `text` ends just after byte `wrap_at`: the width of
// that much of the text and a little, less than a space, so the next word cannot follow.
int first_line_width(PangoLayout* layout, const std::string& text, std::size_t wrap_at) {
  std::string head = text.substr(0, wrap_at);
  while (!head.empty() && head.back() == ' ') head.pop_back();
  // A soft hyphen shows as a hyphen where the line breaks at it.
  if (head.ends_with("\u00AD")) head.replace(head.size() - 2, 2, "-");
  pango_layout_set_text(layout, head.c_str(), -1);
  int width = 0, height = 0;
  pango_layout_get_size(layout, &width, &height);
  // The slack is a tenth of the line height, so it grows with the font size.
  return width + height / 10;
}

// Draws `text` at (x, y) in points of the context's user space.
void draw_text(cairo_t* cr, const std::string& text, double x, double y, double size_points, double width,
               std::size_t wrap_at = 0) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
  // An absolute size is in the context's own units and ignores the font resolution, so 12 means 12
  // points on the PDF surface and 50 means 50 pixels on an image.
  pango_font_description_set_absolute_size(font, size_points * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  // The font must be set by now, because the measuring uses it. A wrap_at of 0 means no forced
  // break, and the text then wraps at the given width.
  pango_layout_set_width(layout, wrap_at > 0 ? first_line_width(layout, text, wrap_at)
                                             : static_cast<int>(width * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
  pango_layout_set_text(layout, text.c_str(), -1);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  pango_font_description_free(font);
  g_object_unref(layout);
}

// A white A4-wide strip of text at 300 dpi, as a scanner would give it.
cairo_surface_t* text_image(const std::string& text, int width_px, int height_px, double size_px,
                            std::size_t wrap_at = 0) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_px, height_px);
  cairo_t* cr = cairo_create(image);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  // The margin is two text heights on each side, which is why four are taken from the width. At 50
  // pixels the text starts 100 pixels in. Text that runs past the image's height is cut off.
  draw_text(cr, text, size_px * 2, size_px * 2, size_px, width_px - size_px * 4, wrap_at);
  cairo_destroy(cr);
  // Finishes pending drawing before the image is used as a source or written out.
  cairo_surface_flush(image);
  return image;
}

}  // namespace

std::string make_pdf(const std::vector<PdfPage>& pages) {
  constexpr double kWidth = 595, kHeight = 842;  // A4 in points
  std::string out;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append_to_string, &out, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  for (const PdfPage& page : pages) {
    if (page.scanned) {
      // 300 dpi over the page's top third.
      const int w = static_cast<int>(kWidth / 72 * 300), h = static_cast<int>(kHeight / 3 / 72 * 300);
      // 50 pixels at 300 dpi are 12 points (50 / 300 * 72), the same size as the text of pages
      // that are not scanned.
      cairo_surface_t* image = text_image(page.text, w, h, 50, page.wrap_at);
      cairo_save(cr);
      // Maps one image pixel to 0.24 points, so the 2479 pixels span the page's 595 points. The
      // save and restore around it keep this scale from reaching the next page.
      cairo_scale(cr, 72.0 / 300, 72.0 / 300);
      cairo_set_source_surface(cr, image, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
      cairo_surface_destroy(image);
    } else {
      // 56 points of margin on both sides leave 483 points for the text.
      draw_text(cr, page.text, 56, 56, 12, kWidth - 112, page.wrap_at);
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  // Finishing writes the rest of the PDF through the callback, so `out` is complete only after
  // this line.
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return out;
}

std::string make_png(const std::string& text, double blur) {
  constexpr int kWidth = 2400, kHeight = 500;
  cairo_surface_t* image = text_image(text, kWidth, kHeight, 60);
  // The detail is lost in the small copy and cannot come back when it is enlarged. With a blur of
  // 4, the 2400 by 500 image passes through one of 600 by 125.
  if (blur > 1) {
    const int w = static_cast<int>(kWidth / blur), h = static_cast<int>(kHeight / blur);
    cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* shrink = cairo_create(small);
    cairo_scale(shrink, 1 / blur, 1 / blur);
    cairo_set_source_surface(shrink, image, 0, 0);
    cairo_paint(shrink);
    cairo_destroy(shrink);
    cairo_t* grow = cairo_create(image);
    cairo_scale(grow, blur, blur);
    cairo_set_source_surface(grow, small, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(grow), CAIRO_FILTER_BILINEAR);
    cairo_paint(grow);
    // Poor light: the page grey, the ink not black.
    cairo_identity_matrix(grow);
    // The translucent grey pulls both ends together: white becomes 0.45 * 0.55 + 0.45, about 0.70,
    // and black becomes about 0.25.
    cairo_set_source_rgba(grow, 0.45, 0.45, 0.45, 0.55);
    cairo_paint(grow);
    cairo_destroy(grow);
    cairo_surface_destroy(small);
  }
  std::string out;
  cairo_surface_write_to_png_stream(image, append_to_string, &out);
  cairo_surface_destroy(image);
  return out;
}

std::string make_zip(const std::vector<std::pair<std::string, std::string>>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("zip_open_from_source");
  // Closing the archive gives up its reference to the buffer. This extra one keeps the buffer
  // alive for reading below, and the zip_source_free at the end releases it.
  zip_source_keep(buffer);
  for (const auto& [name, content] : parts) {
    // The 0 tells libzip not to take ownership of the data. The bytes are read only when the
    // archive is closed, so `parts` must stay unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) throw std::runtime_error("zip_file_add");
  }
  // Closing compresses the parts and writes the archive into the buffer, so the size and bytes can
  // be asked for only after it.
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close");
  std::string out;
  zip_stat_t stat;
  zip_source_open(buffer);
  zip_source_stat(buffer, &stat);
  out.resize(stat.size);
  zip_source_read(buffer, out.data(), out.size());
  zip_source_close(buffer);
  zip_source_free(buffer);
  zip_error_fini(&error);
  return out;
}

// The body is pasted in as it is, so the caller must escape its text and use the w: prefix
// declared here.
std::string make_docx(const std::string& body_xml) {
  const std::string document =
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
      body_xml + "</w:body></w:document>";
  return make_zip({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", document}});
}

std::string make_udf(const std::string& content_xml) { return make_zip({{"content.xml", content_xml}}); }

std::string make_pdf_of_objects(const std::vector<std::string>& objects) {
  std::string body = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (const std::string& text : objects) {
    // The offset is taken before the object is appended, so it points at the object's number. The
    // first object starts at 9, just after the header line. The list's new size then serves as the
    // object's number, counted from 1.
    offsets.push_back(body.size());
    body += std::to_string(offsets.size()) + " 0 obj\n" + text + "\nendobj\n";
  }
  const std::size_t xref = body.size();
  // The count is one more than the objects because entry 0, the head of the free list, is part of
  // the table.
  body += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char entry[32];
    // An entry must be exactly 20 bytes, since readers find entries by multiplication. Ten digits,
    // five digits, the letter, three spaces and the newline add up to that.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    body += entry;
  }
  body += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
          std::to_string(xref) + "\n%%EOF\n";
  return body;
}

std::string make_udf_span_bomb() {
  constexpr int kContent = 256 * 1024;
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><template><content><![CDATA[";
  xml.append(kContent, 'A');
  xml += "]]></content><elements>";
  const std::string paragraph =
      "<paragraph><content startOffset=\"0\" length=\"" + std::to_string(kContent) + "\"/></paragraph>";
  for (int i = 0; i < 20000; ++i) xml += paragraph;
  xml += "</elements></template>";
  return make_udf(xml);
}

std::string make_pdf_text_layer_bomb() {
  // Takes /Length from the content itself, so the two agree whatever the content's size. The
  // newline before endstream is not counted.
  auto stream = [](const std::string& dictionary, const std::string& content) {
    return "<< " + dictionary + " /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
           "\nendstream";
  };
  const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 595 842] ";
  // 5: a line of text; 6: it, 1,000 times a little lower each; 7: that, 1,000 times a
  // little to the right each.
  std::string line = "BT /F1 4 Tf 10 830 Td (";
  line.append(500, 'A');
  line += ") Tj ET";
  std::string rows, pages;
  // Each cm adds to the one before, so the lines step down by 0.8 points and the last of them sits
  // 999 * 0.8, about 799 points, below the first.
  for (int i = 0; i < 1000; ++i) rows += "/L Do 1 0 0 1 0 -0.8 cm\n";
  for (int i = 0; i < 1000; ++i) pages += "/R Do 1 0 0 1 0.05 0 cm\n";
  // The references inside the objects rely on their place in this list: the page's contents (8)
  // draw 7, which draws 6, which draws 5. An object inserted in the middle would shift them all.
  return make_pdf_of_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /P 7 0 R >> >> "
      "/Contents 8 0 R >>",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      stream(form + "/Resources << /Font << /F1 4 0 R >> >>", line),
      stream(form + "/Resources << /XObject << /L 5 0 R >> >>", rows),
      stream(form + "/Resources << /XObject << /R 6 0 R >> >>", pages),
      stream("", "/P Do"),
  });
}

std::string make_docx_element_bomb() {
  std::string body;
  // Six bytes is the length of one empty paragraph element, so the string is allocated once.
  body.reserve(3'000'000 * 6);
  for (int i = 0; i < 3'000'000; ++i) body += "<w:p/>";
  return make_docx(body);
}

std::string make_blank_pdf(int pages, int width, int height) {
  std::string kids;
  // Objects 1 and 2 are the catalog and the page tree, so page i is object i + 3. Two pages give
  // "3 0 R 4 0 R ".
  for (int i = 0; i < pages; ++i) kids += std::to_string(i + 3) + " 0 R ";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>",
  };
  // A page without /Contents draws nothing and so has no text layer.
  for (int i = 0; i < pages; ++i) objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
                                            std::to_string(height) + "] >>");
  return make_pdf_of_objects(objects);
}

}  // namespace orvane::testing_support
