// The extractors of the single formats (used by extract.cpp only).
#pragma once

#include <string>
#include <string_view>

#include "documents/errors.h"
#include "documents/extract.h"
#include "documents/limits.h"

namespace orvane::documents::formats {

Result<Extraction> pdf(std::string_view bytes, Monitor& monitor);
Result<Extraction> docx(std::string_view bytes);
Result<Extraction> udf(std::string_view bytes);
Result<Extraction> plain_text(std::string_view bytes);
Result<Extraction> image(std::string_view bytes, Monitor& monitor);
// The pages of a TIFF (0 when it cannot be told).
int tiff_pages(std::string_view bytes);

// text_too_long when a page's text, or the file's text so far with it, passes its cap
// (limits.h). Multi-page formats ask before appending each page; the others once, for the
// whole text (page_bytes 0).
inline Status within_text_caps(std::size_t page_bytes, std::size_t file_bytes_so_far) {
  if (page_bytes > kMaxPageTextBytes || file_bytes_so_far + page_bytes > kMaxTextBytes) {
    return fail(errors::text_too_long());
  }
  return {};
}

}  // namespace orvane::documents::formats
