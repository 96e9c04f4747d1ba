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
class SseParser {
 public:
  // The data of every event completed by these bytes.
  std::vector<std::string> feed(std::string_view bytes);
  // At the end of the stream: the data of an event left without its closing blank line.
  std::vector<std::string> finish();

 private:
  void line(std::string_view text, std::vector<std::string>& out);
  std::string pending_;
  std::string data_;
  bool has_data_ = false;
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
