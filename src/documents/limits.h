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

// The text extracted from one file, and from one page of it. A dense page of a petition
// holds about 5 KB; 32 MiB is some six thousand such pages.
inline constexpr std::size_t kMaxTextBytes = std::size_t{32} * 1024 * 1024;
inline constexpr std::size_t kMaxPageTextBytes = std::size_t{1} * 1024 * 1024;
// The elements of a DOCX or UDF XML part. A 500-page contract in Word has well under a
// million; every element costs the parser some hundred bytes, so the cap keeps the tree
// far below the extraction process's memory limit.
inline constexpr std::size_t kMaxXmlElements = 2'000'000;

// More pages than this needing OCR are read only after the user agreed to wait.
inline constexpr int kOcrPagesWithoutAsking = 200;
// What OCR of one 300 dpi page costs on one core of an ordinary laptop, for the estimate
// the user is shown before a long OCR.
inline constexpr double kOcrSecondsPerPage = 2.0;

// The extraction process (sandbox.h): its address space, and its processor time, which is
// granted a step at a time: so much for opening the file (a whole DOCX, UDF or text file is
// read in this step), and again as each page starts: a full step for a page read by OCR,
// kTextLayerCpuSeconds at most for a page's text layer, which takes milliseconds on an
// honest page (a hundred pages in a third of a second). A file that needs more is stopped,
// whatever it holds.
inline constexpr std::uint64_t kExtractionAddressSpace = std::uint64_t{1} << 30;
inline constexpr int kExtractionCpuSecondsPerStep = 30;
inline constexpr int kTextLayerCpuSeconds = 5;
// The program stops an extraction process that has reported nothing for this long.
inline constexpr int kExtractionSilenceSeconds = 600;

}  // namespace orvane::documents
