// The chat-completions protocol as OpenAI publishes it and compatible servers speak it:
// the request body, the server-sent-event framing of a streamed answer, the chunks and
// the whole-answer form, and the error object.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::assistant {

// One message of the conversation as it is sent: role "user" or "assistant".
struct ChatTurn {
  std::string role;
  std::string content;
};

// {"model":..., "messages":[{"role":..,"content":..},...], "stream":...}
std::string request_body(std::string_view model, std::span<const ChatTurn> turns, bool stream);

// Splits a text/event-stream into the data of its events. Lines end in CR LF, LF or CR;
// "data:" fields (one blank after the colon dropped) of one event are joined with LF;
// comments and other fields are skipped; a blank line ends an event.
//
// Each byte is looked at once, however the stream is cut into pieces, and neither a line
// nor an event's data may pass `max_bytes`: past it the parser takes nothing more and
// says it overflowed (a server that never ends a line cannot fill the memory).
class SseParser {
 public:
  static constexpr std::size_t kMaxBytes = std::size_t{1} << 20;

  explicit SseParser(std::size_t max_bytes = kMaxBytes) : max_bytes_(max_bytes) {}

  // The data of every event completed by these bytes (none once overflowed).
  std::vector<std::string> feed(std::string_view bytes);
  // At the end of the stream: the data of an event left without its closing blank line.
  std::vector<std::string> finish();
  bool overflowed() const { return overflowed_; }

 private:
  void line(std::string_view text, std::vector<std::string>& out);
  std::size_t max_bytes_;
  std::string pending_;
  std::size_t scanned_ = 0;  // bytes of pending_ known to hold no line end
  std::string data_;
  bool has_data_ = false;
  bool overflowed_ = false;
};

// The data "[DONE]" that ends a stream.
bool is_done_marker(std::string_view data);

struct StreamChunk {
  std::string content;   // the text added by this chunk (often empty in the first and last)
  bool finished = false;  // a choice carries a finish_reason
};
// One streamed chunk: {"choices":[{"delta":{"content":...},"finish_reason":...}]}.
std::expected<StreamChunk, std::string> parse_stream_chunk(std::string_view data);
// A whole answer: {"choices":[{"message":{"content":...}}]}.
std::expected<std::string, std::string> parse_completion(std::string_view body);
// The message of an error answer {"error":{"message":...}}, if the body has one.
std::optional<std::string> error_message(std::string_view body);

}  // namespace orvane::assistant
