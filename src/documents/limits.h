// The bounds every import stays within, so that a hostile or broken file costs a clear
// error instead of the machine's memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvane::documents {

// The largest file accepted, before anything is decoded.
inline constexpr std::size_t kMaxFileBytes = std::size_t{100} * 1024 * 1024;
// A DOCX or UDF: at most this many archive entries, and the one XML part read from it may
// unpack to at most this many bytes (zip bombs stop here, whatever the headers claim).
inline constexpr std::int64_t kMaxZipEntries = 5000;
inline constexpr std::size_t kMaxUnpackedXmlBytes = std::size_t{64} * 1024 * 1024;
// An image (or a rendered PDF page) holds at most this many pixels, and no side is longer
// than kMaxImageSide; larger images are refused before they are decoded.
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{40} * 1000 * 1000;
inline constexpr std::int64_t kMaxImageSide = 30000;
// PDF pages without a text layer are rendered at this resolution for OCR.
inline constexpr double kOcrDpi = 300.0;

}  // namespace orvane::documents
