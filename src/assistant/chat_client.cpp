/*
 * Sends one chat request and turns the response into pieces of text and a single end. `start`
 * sends it, `on_sent` looks at the status and content type, then `read_more` and `on_read`
 * alternate until the body ends or a limit or error stops them. Event streams are parsed as they
 * arrive, while whole JSON answers and error bodies are collected for `at_end`. Endings go through
 * `finish`, where the `ended` flag lets only the first one count.
 */
#include "assistant/chat_client.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "assistant/chat_protocol.h"

namespace orvane::assistant {

std::string status_text(unsigned status, std::string_view body) {
  const std::string code = std::to_string(status);
  std::string text;
  if (status >= 300 && status < 400) {
    text = "Yapay zekâ sunucusu isteği başka bir adrese yönlendirdi (HTTP " + code +
           "); yönlendirmeler güvenlik için izlenmez. Ayarlar'daki sunucu adresini denetleyin.";
  } else if (status == 401 || status == 403) {
    text = "Yapay zekâ sunucusu API anahtarını kabul etmedi (" + code + "). Ayarlar'daki anahtarı denetleyin.";
  } else if (status == 429) {
    text = "Yapay zekâ sunucusu istek sınırının aşıldığını bildirdi (429). Bir süre sonra yeniden deneyin.";
  } else if (status >= 500) {
    text = "Yapay zekâ sunucusunda bir hata oluştu (HTTP " + code + ").";
  } else {
    text = "Yapay zekâ sunucusu isteği kabul etmedi (HTTP " + code + ").";
  }
  // When the body yields no message, the sentence chosen by status stands alone.
  if (auto message = error_message(body); message && !message->empty()) {
    constexpr std::size_t kLimit = 300;
    std::string shown = message->size() > kLimit ? message->substr(0, kLimit) + "…" : *message;
    text += " Sunucunun iletisi: " + shown;
  }
  return text;
}

namespace {
// The most one read asks for; a read may return fewer bytes, so short pieces are not held back
// until this fills.
constexpr gsize kReadSize = 8192;
}  // namespace

// Shared ownership lets this outlive its ChatStream: a pending GLib step still calls back after
// the owner is gone.
struct ChatStream::Impl : std::enable_shared_from_this<Impl> {
  ChatRequest request;
  StreamCallbacks callbacks;
  unsigned timeout = 120;

  SoupSession* session = nullptr;
  SoupMessage* message = nullptr;
  GCancellable* cancellable = nullptr;
  GInputStream* body = nullptr;

  bool ended = false;
  bool stop_requested = false;
  bool detached = false;  // the owner is gone: no more callbacks
  bool streaming = false;  // text/event-stream, as opposed to one JSON answer
  // A chunk reported the answer finished; `at_end` accepts this in place of [DONE].
  bool saw_finish = false;
  unsigned status = 0;
  std::string collected;  // a JSON answer or an error body
  std::size_t text_bytes = 0;  // of the answer's text handed on
  SseParser sse;

  ~Impl() {
    if (body != nullptr) g_object_unref(body);
    if (message != nullptr) g_object_unref(message);
    if (session != nullptr) g_object_unref(session);
    if (cancellable != nullptr) g_object_unref(cancellable);
  }

  // Each pending asynchronous step holds the object alive through one of these.
  gpointer hold() { return new std::shared_ptr<Impl>(shared_from_this()); }
  // Each `hold` needs exactly one `release`, or the object leaks. The returned pointer keeps the
  // object alive until the callback returns, even if a user callback destroys the ChatStream.
  static std::shared_ptr<Impl> release(gpointer data) {
    auto* held = static_cast<std::shared_ptr<Impl>*>(data);
    std::shared_ptr<Impl> self = std::move(*held);
    delete held;
    return self;
  }

  void finish(EndKind kind, std::string_view error = {}) {
    if (ended) return;
    // Set before `on_end` runs, so a `stop` or a further `finish` made from inside it does
    // nothing.
    ended = true;
    // The connection is closed, not kept for reuse: a stopped answer must stop at the server too.
    if (session != nullptr) soup_session_abort(session);
    // No read is pending here: `finish` is reached only from `start` and the step callbacks, and
    // steps run one at a time.
    g_clear_object(&body);
    if (detached || !callbacks.on_end) return;
    callbacks.on_end(StreamEnd{kind, std::string(error)});
  }

  // Hands a piece of the answer on; past kMaxAnswerText, as much as fits, then the end.
  void text(std::string_view piece) {
    if (ended || piece.empty()) return;
    // `text_bytes` never exceeds the limit, so the subtraction cannot wrap. With 10 bytes of room,
    // a 12-byte piece is cut to at most 10, handed on, and the request then fails as too long.
    const bool fits = piece.size() <= kMaxAnswerText - text_bytes;
    if (!fits) piece = piece.substr(0, utf8_prefix(piece, kMaxAnswerText - text_bytes));
    text_bytes += piece.size();
    if (!detached && !piece.empty() && callbacks.on_text) callbacks.on_text(piece);
    if (!fits) finish(EndKind::Failed, texts::kTooLong);
  }

  // The length of the longest prefix of at most `limit` bytes that ends on a character.
  static std::size_t utf8_prefix(std::string_view text, std::size_t limit) {
    // Steps back over continuation bytes. "aş" is 61 C5 9F: with a limit of 2, the byte at index 2
    // is a continuation, so the end moves to 1 and only "a" is kept.
    std::size_t end = std::min(limit, text.size());
    while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end;
  }

  void fail_with(const GError* error, bool reading_body) {
    // Tested first, so that whatever error follows a requested stop is reported as Stopped and not
    // as a failure.
    if (stop_requested || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
      return finish(EndKind::Stopped);
    }
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return finish(EndKind::Failed, texts::kTimedOut);
    if (error->domain == G_TLS_ERROR) return finish(EndKind::Failed, texts::kTls);
    // A break while reading the body means an answer was under way; before that, the same error
    // counts as not reaching the server.
    if (reading_body) return finish(EndKind::Failed, texts::kCutOff);
    finish(EndKind::Failed, texts::kNoNetwork);
  }

  void start() {
    cancellable = g_cancellable_new();
    session = soup_session_new_with_options("timeout", timeout, "user-agent", "Orvane", nullptr);
    message = soup_message_new("POST", request.url.c_str());
    // libsoup returns null for an address it cannot parse; `on_end` then runs before `start`
    // returns.
    if (message == nullptr) return finish(EndKind::Failed, texts::kNoNetwork);
    SoupMessageHeaders* headers = soup_message_get_request_headers(message);
    soup_message_headers_replace(headers, "Accept", "text/event-stream, application/json");
    if (!request.api_key.empty()) {
      const std::string authorization = "Bearer " + request.api_key;
      soup_message_headers_replace(headers, "Authorization", authorization.c_str());
    }
    // Without this flag libsoup would follow redirects itself; with it, a 3xx arrives as an
    // ordinary status and ends in `status_text`.
    soup_message_set_flags(message, SOUP_MESSAGE_NO_REDIRECT);
    // g_bytes_new copies the body and the message takes its own reference, so the local one can be
    // dropped at once.
    GBytes* bytes = g_bytes_new(request.body.data(), request.body.size());
    soup_message_set_request_body_from_bytes(message, "application/json", bytes);
    g_bytes_unref(bytes);
    soup_session_send_async(session, message, G_PRIORITY_DEFAULT, cancellable, on_sent, hold());
  }

  static void on_sent(GObject*, GAsyncResult* result, gpointer data) {
    std::shared_ptr<Impl> self = release(data);
    GError* error = nullptr;
    GInputStream* stream = soup_session_send_finish(self->session, result, &error);
    if (stream == nullptr) {
      self->fail_with(error, false);
      g_error_free(error);
      return;
    }
    self->body = stream;
    self->status = soup_message_get_status(self->message);
    const char* type = soup_message_headers_get_content_type(soup_message_get_response_headers(self->message), nullptr);
    // libsoup returns the content type without its parameters, so "text/event-stream;
    // charset=utf-8" matches too. An error status is never treated as a stream, whatever its type.
    self->streaming = self->status == SOUP_STATUS_OK && type != nullptr &&
                      g_ascii_strcasecmp(type, "text/event-stream") == 0;
    self->read_more();
  }

  void read_more() {
    if (ended) return;
    // GInputStream allows one outstanding operation at a time, so the next read is issued only
    // after `on_read` has dealt with the last.
    g_input_stream_read_bytes_async(body, kReadSize, G_PRIORITY_DEFAULT, cancellable, on_read, hold());
  }

  static void on_read(GObject*, GAsyncResult* result, gpointer data) {
    std::shared_ptr<Impl> self = release(data);
    GError* error = nullptr;
    GBytes* bytes = g_input_stream_read_bytes_finish(self->body, result, &error);
    if (bytes == nullptr) {
      // An error answer cut short still says what it is.
      if (self->status != SOUP_STATUS_OK && !self->stop_requested &&
          !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        self->finish(EndKind::Failed, status_text(self->status, self->collected));
      } else {
        self->fail_with(error, true);
      }
      g_error_free(error);
      return;
    }
    gsize size = 0;
    const auto* raw = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // Copied because `bytes` is released next; an empty block may give a null pointer.
    std::string chunk(raw == nullptr ? "" : raw, size);
    g_bytes_unref(bytes);
    if (self->ended) return;
    // A successful read of zero bytes marks the end of the body.
    if (size == 0) return self->at_end();
    if (self->streaming) {
      self->events(self->sse.feed(chunk));
      // Judged after the complete events are handled, so their text is still handed on. If they
      // already ended the request, this has no effect.
      if (self->sse.overflowed()) return self->finish(EndKind::Failed, texts::kTooLong);
    } else if (self->status != SOUP_STATUS_OK) {
      // An error answer says what it is in its first bytes: the rest is not waited for.
      self->collected.append(chunk, 0, kMaxErrorBody - std::min(kMaxErrorBody, self->collected.size()));
      // The append takes only the room left, so `collected` stops exactly at the limit: with 60 KB
      // held, 4 KB of an 8 KB chunk is kept.
      if (self->collected.size() >= kMaxErrorBody) return self->at_end();
    } else {
      // Checked before appending, so the limit is never passed. No text is handed on in this case,
      // since a whole answer is parsed only at its end.
      if (self->collected.size() + chunk.size() > kMaxAnswerBody) return self->finish(EndKind::Failed, texts::kTooLong);
      self->collected += chunk;
    }
    self->read_more();
  }

  // Handles the data of complete events; ends the request at [DONE].
  void events(const std::vector<std::string>& datas) {
    for (const std::string& data : datas) {
      // `text` may have ended the request at its limit; the remaining events of the batch are then
      // dropped.
      if (ended) return;
      if (is_done_marker(data)) return finish(EndKind::Complete);
      auto chunk = parse_stream_chunk(data);
      if (!chunk) {
        // Data that is no valid chunk may still carry an error message from the server, which is
        // added to the sentence.
        if (auto said = error_message(data)) {
          return finish(EndKind::Failed, std::string(texts::kUnreadable) + " Sunucunun iletisi: " + *said);
        }
        return finish(EndKind::Failed, texts::kUnreadable);
      }
      text(chunk->content);
      // Only noted, not acted on: reading goes on to [DONE] or the end of the body.
      if (chunk->finished) saw_finish = true;
    }
  }

  // Runs at the end of the body, or earlier for an error answer whose collected part is full.
  void at_end() {
    if (status != SOUP_STATUS_OK) return finish(EndKind::Failed, status_text(status, collected));
    if (!streaming) {
      auto answer = parse_completion(collected);
      if (!answer) return finish(EndKind::Failed, texts::kUnreadable);
      text(*answer);
      // If the answer passed the text limit, `text` has already ended the request as failed and
      // this call is ignored.
      return finish(EndKind::Complete);
    }
    // The parser's last events may themselves end the request, through [DONE] or an error, hence
    // the check that follows.
    events(sse.finish());
    if (ended) return;
    // Without [DONE], an answer is whole only when the server said why it stopped.
    if (saw_finish) return finish(EndKind::Complete);
    finish(EndKind::Failed, texts::kCutOff);
  }
};

ChatStream::ChatStream(ChatRequest request, StreamCallbacks callbacks, unsigned timeout_seconds)
    : impl_(std::make_shared<Impl>()) {
  impl_->request = std::move(request);
  impl_->callbacks = std::move(callbacks);
  impl_->timeout = timeout_seconds;
}

ChatStream::~ChatStream() {
  // Set before cancelling, because the pending step's callback still runs and must not reach the
  // owner's callbacks.
  impl_->detached = true;
  if (impl_->cancellable != nullptr) g_cancellable_cancel(impl_->cancellable);
}

void ChatStream::start() { impl_->start(); }

void ChatStream::stop() {
  if (impl_->ended) return;
  // Marks the coming error as wanted: the cancelled step's callback passes it to `fail_with`,
  // which ends the request as Stopped.
  impl_->stop_requested = true;
  if (impl_->cancellable != nullptr) g_cancellable_cancel(impl_->cancellable);
}

}  // namespace orvane::assistant
