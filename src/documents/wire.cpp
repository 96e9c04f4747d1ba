/*
 * Turns the request header, the frames and their payloads into bytes and back. Writers and parsers
 * must agree on byte order, field order and JSON keys, so a change to one side needs the same
 * change on the other. Parsers report unusable input as an empty optional and leave the choice of
 * error to the caller. FrameReader keeps its buffer between calls: bytes are fed in as they arrive
 * and next() is called until it gives none, after which broken() tells a bad stream from an
 * unfinished frame.
 */
#include "documents/wire.h"

#include "core/json.h"
#include "core/utf8.h"

namespace orvane::documents::wire {

namespace {

// Shifting makes the layout independent of the machine's own byte order: 300 in 4 bytes becomes 2C
// 01 00 00.
void put_le(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t get_le(std::string_view in, int bytes) {
  std::uint64_t value = 0;
  // Starts at the highest byte so that each shift makes room for the next lower one. The cast to
  // unsigned char keeps a byte such as 0xFF from being sign-extended over the bits already
  // gathered. The caller must have checked that `in` holds enough bytes.
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(in[static_cast<std::size_t>(i)]);
  return value;
}

bool known_type(char type) {
  switch (static_cast<FrameType>(type)) {
    case FrameType::Progress:
    case FrameType::Question:
    case FrameType::Result:
    case FrameType::Error: return true;
  }
  return false;
}

}  // namespace

std::string request_header(const RequestHeader& header) {
  std::string out(kMagic);
  out += static_cast<char>(static_cast<int>(header.kind));
  out += header.ocr_agreed ? '\1' : '\0';
  put_le(out, header.size, 8);
  return out;
}

std::optional<RequestHeader> parse_request_header(std::string_view bytes) {
  if (bytes.size() != kRequestHeaderBytes || !bytes.starts_with(kMagic)) return std::nullopt;
  const int kind = static_cast<unsigned char>(bytes[4]);
  // The kind travels as the enum's number, so renumbering FileKind changes the format.
  if (kind > static_cast<int>(FileKind::Tiff)) return std::nullopt;
  RequestHeader header;
  header.kind = static_cast<FileKind>(kind);
  header.ocr_agreed = bytes[5] != 0;
  header.size = get_le(bytes.substr(6), 8);
  return header;
}

std::string frame(FrameType type, std::string_view payload) {
  std::string out;
  out.reserve(kFrameHeaderBytes + payload.size());
  out += static_cast<char>(type);
  put_le(out, payload.size(), 4);
  out.append(payload);
  return out;
}

std::string two_numbers(std::uint32_t first, std::uint32_t second) {
  std::string out;
  put_le(out, first, 4);
  put_le(out, second, 4);
  return out;
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> parse_two_numbers(std::string_view payload) {
  // The exact size is required, which also makes the two reads below stay inside the payload.
  if (payload.size() != 8) return std::nullopt;
  return std::pair{static_cast<std::uint32_t>(get_le(payload, 4)),
                   static_cast<std::uint32_t>(get_le(payload.substr(4), 4))};
}

std::string extraction_json(const Extraction& extraction) {
  Json out = Json::object();
  out["text"] = extraction.text;
  out["pages"] = extraction.pages;
  out["ocrPages"] = extraction.ocr_pages;
  Json readings = Json::array();
  for (const PageReading& reading : extraction.readings) {
    readings.push_back({{"ocr", reading.ocr}, {"confidence", reading.confidence}, {"doubtful", reading.doubtful}});
  }
  out["readings"] = std::move(readings);
  return wire_json(out);
}

namespace {

// One page's reading as the process sent it; none when any field is missing or off.
std::optional<PageReading> parse_reading(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto ocr = value.find("ocr");
  const auto confidence = value.find("confidence");
  const auto doubtful = value.find("doubtful");
  if (ocr == value.end() || !ocr->is_boolean() || doubtful == value.end() || !doubtful->is_boolean()) {
    return std::nullopt;
  }
  if (confidence == value.end() || !confidence->is_number_integer()) return std::nullopt;
  PageReading reading{ocr->get<bool>(), confidence->get<int>(), doubtful->get<bool>()};
  // -1 is accepted beside the range 0 to 100.
  if (reading.confidence < -1 || reading.confidence > 100) return std::nullopt;
  return reading;
}

}  // namespace

std::optional<Extraction> parse_extraction(std::string_view payload) {
  // With exceptions turned off, malformed JSON gives a discarded value, which the object check
  // below turns away.
  const Json value = Json::parse(payload, nullptr, false);
  if (!value.is_object()) return std::nullopt;
  const auto text = value.find("text");
  const auto pages = value.find("pages");
  const auto ocr_pages = value.find("ocrPages");
  if (text == value.end() || !text->is_string()) return std::nullopt;
  if (pages == value.end() || !pages->is_number_integer()) return std::nullopt;
  if (ocr_pages == value.end() || !ocr_pages->is_number_integer()) return std::nullopt;
  Extraction out;
  out.text = text->get<std::string>();
  if (!utf8::is_valid(out.text)) return std::nullopt;
  out.pages = pages->get<int>();
  out.ocr_pages = ocr_pages->get<int>();
  if (out.pages < 0 || out.ocr_pages < 0 || out.ocr_pages > out.pages) return std::nullopt;
  const auto readings = value.find("readings");
  if (readings == value.end() || !readings->is_array()) return std::nullopt;
  // There may be fewer readings than pages but not more: with 3 pages, a fourth reading refuses
  // the whole extraction.
  if (readings->size() > static_cast<std::size_t>(out.pages)) return std::nullopt;
  for (const Json& item : *readings) {
    auto reading = parse_reading(item);
    if (!reading) return std::nullopt;
    out.readings.push_back(*reading);
  }
  return out;
}

std::optional<FrameReader::Frame> FrameReader::next() {
  if (broken_ || buffer_.size() < kFrameHeaderBytes) return std::nullopt;
  if (!known_type(buffer_[0])) {
    broken_ = true;
    return std::nullopt;
  }
  const std::uint64_t length = get_le(std::string_view(buffer_).substr(1), 4);
  // Checked before waiting for the payload, so a huge announced length is refused at once instead
  // of letting the buffer grow towards it.
  if (length > kMaxFramePayload) {
    broken_ = true;
    return std::nullopt;
  }
  // The header stays in the buffer and is read again on the next call. A payload of 8 bytes needs
  // 13 in all.
  if (buffer_.size() < kFrameHeaderBytes + length) return std::nullopt;
  // The payload is copied out first, because the erase below moves any following frame to the
  // front of the buffer.
  Frame out{static_cast<FrameType>(buffer_[0]), buffer_.substr(kFrameHeaderBytes, length)};
  buffer_.erase(0, kFrameHeaderBytes + length);
  return out;
}

}  // namespace orvane::documents::wire
