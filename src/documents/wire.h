// The messages between the program and its extraction process (sandbox.h), over one
// stream socket.
//
// The program sends one request: the magic "OVX1", the file's kind (one byte), whether a
// long OCR was agreed to (one byte), the file's size (8 bytes, little-endian) and its
// bytes. The process answers with frames of one type byte, a 4-byte little-endian length
// and the payload: any number of progress frames, then exactly one of a result, an error
// or a question. The program trusts nothing it reads: every frame is bounded and checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/app_error.h"
#include "documents/extract.h"
#include "documents/kinds.h"

namespace orvane::documents::wire {

inline constexpr std::string_view kMagic = "OVX1";
inline constexpr std::size_t kRequestHeaderBytes = 4 + 1 + 1 + 8;

enum class FrameType : char {
  Progress = 'p',  // pages and finished pages, two 4-byte numbers
  Question = 'q',  // pages needing OCR and the estimated minutes, two 4-byte numbers
  Result = 'r',    // the extraction, as JSON (extraction_json)
  Error = 'e',     // the Turkish reason, UTF-8
};
inline constexpr std::size_t kFrameHeaderBytes = 5;
// The largest payload: the capped text, escaped in JSON, with room for the metadata.
inline constexpr std::size_t kMaxFramePayload = std::size_t{80} * 1024 * 1024;
inline constexpr std::size_t kMaxErrorText = 1024;

struct RequestHeader {
  FileKind kind = FileKind::Txt;
  bool ocr_agreed = false;
  std::uint64_t size = 0;
};

std::string request_header(const RequestHeader& header);
std::optional<RequestHeader> parse_request_header(std::string_view bytes);

std::string frame(FrameType type, std::string_view payload);
std::string two_numbers(std::uint32_t first, std::uint32_t second);
std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_two_numbers(std::string_view payload);

// Every field of Extraction is carried here; a field added there is added to both.
std::string extraction_json(const Extraction& extraction);
std::optional<Extraction> parse_extraction(std::string_view payload);

// Frames cut from a stream as its bytes arrive.
class FrameReader {
 public:
  struct Frame {
    FrameType type;
    std::string payload;
  };
  void feed(std::string_view bytes) { buffer_.append(bytes); }
  // The next whole frame; none while it is incomplete. `broken` is set for an unknown
  // type or a length over the bound, and nothing more is read.
  std::optional<Frame> next();
  bool broken() const { return broken_; }
  bool empty() const { return buffer_.empty(); }

 private:
  std::string buffer_;
  bool broken_ = false;
};

}  // namespace orvane::documents::wire
