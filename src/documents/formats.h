// The extractors of the single formats (used by extract.cpp only).
#pragma once

#include <string>
#include <string_view>

#include "documents/extract.h"

namespace orvane::documents::formats {

Result<Extraction> pdf(std::string_view bytes, Monitor& monitor);
Result<Extraction> docx(std::string_view bytes);
Result<Extraction> udf(std::string_view bytes);
Result<Extraction> plain_text(std::string_view bytes);
Result<Extraction> image(std::string_view bytes, Monitor& monitor);

}  // namespace orvane::documents::formats
