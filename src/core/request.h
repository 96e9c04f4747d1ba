// The one request path of both shells: a command name and the raw JSON bytes of its
// arguments in, one response out.
//
// The window's script-message handler and the HTTP bridge of `orvane serve` carry bytes
// only; everything between the bytes and the command — reading the body, refusing what
// cannot be read, finding the command, decoding the arguments, running it, and the
// Turkish texts of every refusal — happens here, the same way for both. The response's
// JSON text is always valid UTF-8: text that is not is replaced, never thrown.
//
// Every buffer that held the request (the body and the parsed arguments) is wiped
// when the command ends, because a request may carry a password or a recovery phrase.
#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "core/dispatcher.h"
#include "core/json.h"
#include "core/utf8.h"
#include "core/wipe.h"

namespace orvane {

// The request path's own texts. Argument and command failures have theirs in Args and
// the commands.
inline constexpr std::string_view kMalformedBodyText = "istek gövdesi geçerli bir JSON nesnesi değil";
inline constexpr std::string_view kTooDeepText =
    "istek gövdesi çok derin iç içe geçmiş; en çok 64 düzey kabul edilir";
inline constexpr std::string_view kNoCommandText = "geçersiz istek: komut adı yok";

// Nesting deeper than this is refused before the body is parsed: no argument of any
// command comes close, and a parser or a decoder walking a million levels would run out
// of stack.
inline constexpr std::size_t kMaxJsonDepth = 64;

struct Response {
  enum class Kind {
    ok,          // the command's result
    refused,     // the command or its argument decoding answered an error text
    unknown,     // no command of that name
    unreadable,  // the body is not a JSON object in valid UTF-8, or nests too deep
  };
  Kind kind = Kind::refused;
  // The JSON text: the result, or a JSON string holding the error text. Valid UTF-8.
  std::string json;
  // The error text itself (empty for `ok`). Valid UTF-8.
  std::string text;

  bool ok() const { return kind == Kind::ok; }
  static Response from(Answer answer);
  static Response error(Kind kind, std::string_view text);
};

using Respond = std::function<void(Response)>;

// The deepest nesting of arrays and objects in a JSON text (strings are skipped).
// Stops counting past `limit` and answers limit + 1.
std::size_t json_depth(std::string_view text, std::size_t limit = kMaxJsonDepth);

// Reads a call body: {} for an empty body; the reason (Kind::unreadable and its text)
// when it is not a JSON object in valid UTF-8 or nests deeper than kMaxJsonDepth.
std::expected<Json, Response> read_arguments(std::string_view body);

// Where commands run. Without a worker every command runs on the caller's thread and
// answers before `handle` returns (tests, tools). With one, the vault and masking
// commands (the dispatcher's sync commands) run on the worker, one at a time in the order
// they arrived, and their answers are handed to `to_loop`, so a long masking run does not
// hold up the window; commands that open panels or drive the shell stay on the loop.
struct Threads {
  std::function<void(std::function<void()>)> to_worker;
  std::function<void(std::function<void()>)> to_loop;
};

class RequestPath {
 public:
  explicit RequestPath(Dispatcher& dispatcher, Threads threads = {})
      : dispatcher_(dispatcher), threads_(std::move(threads)) {}

  bool knows(std::string_view name) const { return dispatcher_.contains(name); }

  // Answers the call exactly once through `respond`: at once for a refusal, otherwise
  // when the command finishes (on the dispatcher's answer thread). `body` is consumed
  // and wiped.
  void handle(std::string_view name, std::string body, Respond respond);

 private:
  // Reads, dispatches and wipes, on whatever thread it is called.
  void run(std::string_view name, std::string& body, const Respond& respond);

  Dispatcher& dispatcher_;
  Threads threads_;
};

}  // namespace orvane
