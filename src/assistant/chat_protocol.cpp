/*
 * Builds the JSON body of a chat request and reads the answers to it. A streamed answer goes
 * through SseParser::feed and then finish; the resulting event data is tested with is_done_marker
 * before parse_stream_chunk, which would refuse the marker because it is not valid JSON. A whole
 * answer goes to parse_completion, an error answer to error_message. JSON is parsed without
 * exceptions, so malformed text comes back as a returned error or an empty optional.
 */
#include "assistant/chat_protocol.h"

#include <algorithm>

#include "core/json.h"

namespace orvane::assistant {

std::string request_body(std::string_view model, std::span<const ChatTurn> turns, bool stream) {
  Json body = Json::object();
  body["model"] = model;
  Json messages = Json::array();
  for (const ChatTurn& turn : turns) {
    Json message = Json::object();
    message["role"] = turn.role;
    message["content"] = turn.content;
    messages.push_back(std::move(message));
  }
  body["messages"] = std::move(messages);
  body["stream"] = stream;
  return body.dump();
}

// pending_ carries the unfinished line from one call to the next. Fed "data: a\r", the parser
// keeps all 8 bytes with scanned_ at 7; fed "\n\n" next, it finds the CR LF at 7, takes the line
// "data: a", and the blank line then completes the event "a".
std::vector<std::string> SseParser::feed(std::string_view bytes) {
  std::vector<std::string> out;
  if (overflowed_) return out;
  pending_.append(bytes);
  std::size_t start = 0;
  while (start < pending_.size()) {
    // scanned_ falls behind start once a line has been taken, so the search begins at the later of
    // the two.
    const std::size_t end = pending_.find_first_of("\r\n", std::max(start, scanned_));
    if (end == std::string::npos) {
      scanned_ = pending_.size();
      break;
    }
    // A CR at the very end may be the first half of CR LF: wait for the next bytes.
    if (pending_[end] == '\r' && end + 1 == pending_.size()) {
      scanned_ = end;
      break;
    }
    line(std::string_view(pending_).substr(start, end - start), out);
    if (overflowed_) return {};
    // Reading end + 1 stays in range: a CR in last place has already left the loop.
    start = end + ((pending_[end] == '\r' && pending_[end + 1] == '\n') ? 2 : 1);
  }
  pending_.erase(0, start);
  scanned_ = scanned_ >= start ? scanned_ - start : 0;
  // Tested after the whole lines are removed, so a large piece made of short lines passes; only
  // the unfinished rest counts.
  if (pending_.size() > max_bytes_) {
    overflowed_ = true;
    pending_.clear();
    return {};
  }
  return out;
}

std::vector<std::string> SseParser::finish() {
  std::vector<std::string> out;
  if (overflowed_) return out;
  if (!pending_.empty()) {
    std::string last = std::move(pending_);
    pending_.clear();
    // A CR that feed held back is a line end, not text.
    if (last.back() == '\r') last.pop_back();
    line(last, out);
  }
  if (has_data_) line("", out);
  return out;
}

void SseParser::line(std::string_view text, std::vector<std::string>& out) {
  if (text.empty()) {
    // has_data_ decides, not data_.empty(): a lone "data:" line still makes an event with empty
    // data, while repeated blank lines make none.
    if (has_data_) out.push_back(std::move(data_));
    data_.clear();
    has_data_ = false;
    return;
  }
  if (text.front() == ':') return;  // comment (keep-alive)
  const std::size_t colon = text.find(':');
  const std::string_view field = text.substr(0, colon);
  if (field != "data") return;
  std::string_view value = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
  if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  // The extra 1 stands for the joining LF and is counted for the first value too: a limit of 10
  // admits 9 bytes.
  if (data_.size() + value.size() + 1 > max_bytes_) {
    overflowed_ = true;
    data_.clear();
    return;
  }
  if (has_data_) data_ += '\n';
  data_.append(value);
  has_data_ = true;
}

bool is_done_marker(std::string_view data) { return data == "[DONE]"; }

namespace {

constexpr const char* kUnreadable = "yanıt parçası okunamadı";

// The result points into value, so the caller must keep value alive while using it.
const Json* first_choice(const Json& value) {
  if (!value.is_object()) return nullptr;
  auto choices = value.find("choices");
  if (choices == value.end() || !choices->is_array()) return nullptr;
  if (choices->empty()) return nullptr;
  return &choices->front();
}

}  // namespace

std::expected<StreamChunk, std::string> parse_stream_chunk(std::string_view data) {
  Json value = Json::parse(data, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded() || !value.is_object()) return std::unexpected(std::string(kUnreadable));
  StreamChunk chunk;
  const Json* choice = first_choice(value);
  if (choice == nullptr) {
    // Some servers send a last chunk with usage figures and no choices.
    if (value.contains("choices") || value.contains("usage")) return chunk;
    // An object with neither key, such as an error object, is refused rather than taken for an
    // empty chunk.
    return std::unexpected(std::string(kUnreadable));
  }
  if (!choice->is_object()) return std::unexpected(std::string(kUnreadable));
  if (auto delta = choice->find("delta"); delta != choice->end() && delta->is_object()) {
    if (auto content = delta->find("content"); content != delta->end() && content->is_string()) {
      chunk.content = content->get<std::string>();
    }
  }
  // A null finish_reason means the answer goes on; whatever else stands there ends it.
  if (auto reason = choice->find("finish_reason"); reason != choice->end() && !reason->is_null()) {
    chunk.finished = true;
  }
  return chunk;
}

std::expected<std::string, std::string> parse_completion(std::string_view body) {
  Json value = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  const Json* choice = value.is_discarded() ? nullptr : first_choice(value);
  if (choice == nullptr || !choice->is_object()) return std::unexpected(std::string(kUnreadable));
  auto message = choice->find("message");
  if (message == choice->end() || !message->is_object()) return std::unexpected(std::string(kUnreadable));
  auto content = message->find("content");
  if (content == message->end()) return std::unexpected(std::string(kUnreadable));
  // Null content is an empty answer, whereas a missing content field is an error.
  if (content->is_null()) return std::string();
  if (!content->is_string()) return std::unexpected(std::string(kUnreadable));
  return content->get<std::string>();
}

std::optional<std::string> error_message(std::string_view body) {
  Json value = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded() || !value.is_object()) return std::nullopt;
  auto error = value.find("error");
  if (error == value.end()) return std::nullopt;
  if (error->is_string()) return error->get<std::string>();
  if (!error->is_object()) return std::nullopt;
  auto message = error->find("message");
  if (message == error->end() || !message->is_string()) return std::nullopt;
  return message->get<std::string>();
}

}  // namespace orvane::assistant
