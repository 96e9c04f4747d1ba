#include "assistant/chat_client.h"

#include <libsoup/soup.h>

#include <optional>
#include <utility>

#include "assistant/chat_protocol.h"

namespace orvane::assistant {

std::string status_text(unsigned status, std::string_view body) {
  const std::string code = std::to_string(status);
  std::string text;
  if (status == 401 || status == 403) {
    text = "Yapay zekâ sunucusu API anahtarını kabul etmedi (" + code + "). Ayarlar'daki anahtarı denetleyin.";
  } else if (status == 429) {
    text = "Yapay zekâ sunucusu istek sınırının aşıldığını bildirdi (429). Bir süre sonra yeniden deneyin.";
  } else if (status >= 500) {
    text = "Yapay zekâ sunucusunda bir hata oluştu (HTTP " + code + ").";
  } else {
    text = "Yapay zekâ sunucusu isteği kabul etmedi (HTTP " + code + ").";
  }
  if (auto message = error_message(body); message && !message->empty()) {
    constexpr std::size_t kLimit = 300;
    std::string shown = message->size() > kLimit ? message->substr(0, kLimit) + "…" : *message;
    text += " Sunucunun iletisi: " + shown;
  }
  return text;
}

namespace {
constexpr gsize kReadSize = 8192;
// An error answer's body is read only this far.
constexpr std::size_t kErrorBodyLimit = 64 * 1024;
}  // namespace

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
  bool saw_finish = false;
  unsigned status = 0;
  std::string collected;  // a JSON answer or an error body
  SseParser sse;

  ~Impl() {
    if (body != nullptr) g_object_unref(body);
    if (message != nullptr) g_object_unref(message);
    if (session != nullptr) g_object_unref(session);
    if (cancellable != nullptr) g_object_unref(cancellable);
  }

  // Each pending asynchronous step holds the object alive through one of these.
  gpointer hold() { return new std::shared_ptr<Impl>(shared_from_this()); }
  static std::shared_ptr<Impl> release(gpointer data) {
    auto* held = static_cast<std::shared_ptr<Impl>*>(data);
    std::shared_ptr<Impl> self = std::move(*held);
    delete held;
    return self;
  }

  void finish(EndKind kind, std::string_view error = {}) {
    if (ended) return;
    ended = true;
    // The connection is closed, not kept for reuse: a stopped answer must stop at the server too.
    if (session != nullptr) soup_session_abort(session);
    g_clear_object(&body);
    if (detached || !callbacks.on_end) return;
    callbacks.on_end(StreamEnd{kind, std::string(error)});
  }

  void text(std::string_view piece) {
    if (ended || detached || piece.empty() || !callbacks.on_text) return;
    callbacks.on_text(piece);
  }

  void fail_with(const GError* error, bool reading_body) {
    if (stop_requested || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
      return finish(EndKind::Stopped);
    }
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) return finish(EndKind::Failed, texts::kTimedOut);
    if (error->domain == G_TLS_ERROR) return finish(EndKind::Failed, texts::kTls);
    if (reading_body) return finish(EndKind::Failed, texts::kCutOff);
    finish(EndKind::Failed, texts::kNoNetwork);
  }

  void start() {
    cancellable = g_cancellable_new();
    session = soup_session_new_with_options("timeout", timeout, "user-agent", "Orvane", nullptr);
    message = soup_message_new("POST", request.url.c_str());
    if (message == nullptr) return finish(EndKind::Failed, texts::kNoNetwork);
    SoupMessageHeaders* headers = soup_message_get_request_headers(message);
    soup_message_headers_replace(headers, "Accept", "text/event-stream, application/json");
    if (!request.api_key.empty()) {
      const std::string authorization = "Bearer " + request.api_key;
      soup_message_headers_replace(headers, "Authorization", authorization.c_str());
    }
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
    self->streaming = self->status == SOUP_STATUS_OK && type != nullptr &&
                      g_ascii_strcasecmp(type, "text/event-stream") == 0;
    self->read_more();
  }

  void read_more() {
    if (ended) return;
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
    std::string chunk(raw == nullptr ? "" : raw, size);
    g_bytes_unref(bytes);
    if (self->ended) return;
    if (size == 0) return self->at_end();
    if (self->streaming) {
      self->events(self->sse.feed(chunk));
    } else if (self->collected.size() < kErrorBodyLimit || self->status == SOUP_STATUS_OK) {
      self->collected += chunk;
    }
    self->read_more();
  }

  // Handles the data of complete events; ends the request at [DONE].
  void events(const std::vector<std::string>& datas) {
    for (const std::string& data : datas) {
      if (ended) return;
      if (is_done_marker(data)) return finish(EndKind::Complete);
      auto chunk = parse_stream_chunk(data);
      if (!chunk) {
        if (auto said = error_message(data)) {
          return finish(EndKind::Failed, std::string(texts::kUnreadable) + " Sunucunun iletisi: " + *said);
        }
        return finish(EndKind::Failed, texts::kUnreadable);
      }
      text(chunk->content);
      if (chunk->finished) saw_finish = true;
    }
  }

  void at_end() {
    if (status != SOUP_STATUS_OK) return finish(EndKind::Failed, status_text(status, collected));
    if (!streaming) {
      auto answer = parse_completion(collected);
      if (!answer) return finish(EndKind::Failed, texts::kUnreadable);
      text(*answer);
      return finish(EndKind::Complete);
    }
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
  impl_->detached = true;
  if (impl_->cancellable != nullptr) g_cancellable_cancel(impl_->cancellable);
}

void ChatStream::start() { impl_->start(); }

void ChatStream::stop() {
  if (impl_->ended) return;
  impl_->stop_requested = true;
  if (impl_->cancellable != nullptr) g_cancellable_cancel(impl_->cancellable);
}

}  // namespace orvane::assistant
