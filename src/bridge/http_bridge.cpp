#include "bridge/http_bridge.h"

#include <glib.h>
#include <libsoup/soup.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include "app/assets/assets.h"
#include "app/config/identity.h"

namespace orvane::bridge {

namespace {

constexpr std::string_view kIpcPrefix = "/ipc/";
constexpr std::string_view kJsonType = "application/json; charset=utf-8";

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::optional<std::string_view> header(SoupMessageHeaders* headers, const char* name) {
  const char* value = soup_message_headers_get_one(headers, name);
  if (value == nullptr) return std::nullopt;
  return std::string_view(value);
}

void respond(SoupServerMessage* msg, guint status, std::string_view content_type,
             std::string_view body) {
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  soup_message_headers_replace(headers, "X-Content-Type-Options", "nosniff");
  soup_server_message_set_status(msg, status, nullptr);
  std::string type(content_type);
  soup_server_message_set_response(msg, type.c_str(), SOUP_MEMORY_COPY, body.data(), body.size());
}

void respond_json(SoupServerMessage* msg, guint status, const Json& value) {
  respond(msg, status, kJsonType, wire_json(value));
}

void respond_text(SoupServerMessage* msg, guint status, std::string_view text) {
  respond_json(msg, status, Json(std::string(text)));
}

}  // namespace

std::string new_token() {
  std::array<unsigned char, 32> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    // Without a secure random source there is no safe token; refuse to serve.
    std::abort();
  }
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::uint32_t acc = 0;
  int bits = 0;
  for (unsigned char b : bytes) {
    acc = (acc << 8) | b;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(kAlphabet[(acc >> bits) & 0x3Fu]);
    }
  }
  if (bits > 0) out.push_back(kAlphabet[(acc << (6 - bits)) & 0x3Fu]);
  OPENSSL_cleanse(bytes.data(), bytes.size());
  return out;
}

bool host_allowed(std::string_view host, std::uint16_t port) {
  const std::string suffix = ":" + std::to_string(port);
  if (host.size() <= suffix.size() || !host.ends_with(suffix)) return false;
  std::string_view name = host.substr(0, host.size() - suffix.size());
  return name == "127.0.0.1" || equals_ignoring_case(name, "localhost");
}

bool origin_allowed(std::optional<std::string_view> origin, std::uint16_t port) {
  if (!origin) return true;
  constexpr std::string_view kScheme = "http://";
  if (!origin->starts_with(kScheme)) return false;
  return host_allowed(origin->substr(kScheme.size()), port);
}

bool token_matches(std::optional<std::string_view> authorization, std::string_view token) {
  constexpr std::string_view kScheme = "Bearer ";
  if (!authorization || token.empty() || !authorization->starts_with(kScheme)) return false;
  std::string_view given = authorization->substr(kScheme.size());
  if (given.size() != token.size()) return false;
  return CRYPTO_memcmp(given.data(), token.data(), token.size()) == 0;
}

// One call whose answer may come after the request handler has returned.
struct PendingCall {
  SoupServerMessage* msg = nullptr;
  bool answered = false;
  bool paused = false;
  bool finished = false;
  gulong finished_handler = 0;

  static void on_finished(SoupServerMessage*, gpointer data) {
    static_cast<PendingCall*>(data)->finished = true;
  }

  explicit PendingCall(SoupServerMessage* m) : msg(m) {
    g_object_ref(msg);
    finished_handler = g_signal_connect(msg, "finished", G_CALLBACK(on_finished), this);
  }
  ~PendingCall() {
    g_signal_handler_disconnect(msg, finished_handler);
    g_object_unref(msg);
  }
  PendingCall(const PendingCall&) = delete;
  PendingCall& operator=(const PendingCall&) = delete;
};

struct HttpBridge::Impl {
  RequestPath& requests;
  std::string token;
  SoupServer* server = nullptr;
  std::uint16_t port = 0;

  Impl(RequestPath& r, std::string t) : requests(r), token(std::move(t)) {}

  // The checks that come before anything is read: Host, Origin, method, token and the
  // announced body size. True when the request has been answered.
  bool refuse_early(SoupServerMessage* msg, std::string_view path) const {
    SoupMessageHeaders* headers = soup_server_message_get_request_headers(msg);
    auto host = header(headers, "Host");
    if (!host || !host_allowed(*host, port)) {
      respond_text(msg, SOUP_STATUS_FORBIDDEN, kForeignHostText);
      return true;
    }
    if (!origin_allowed(header(headers, "Origin"), port)) {
      respond_text(msg, SOUP_STATUS_FORBIDDEN, kForeignOriginText);
      return true;
    }
    if (!path.starts_with(kIpcPrefix)) return false;
    if (std::string_view(soup_server_message_get_method(msg)) != "POST") {
      soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Allow", "POST");
      respond_text(msg, SOUP_STATUS_METHOD_NOT_ALLOWED, kMethodText);
      return true;
    }
    if (!token_matches(header(headers, "Authorization"), token)) {
      respond_text(msg, SOUP_STATUS_UNAUTHORIZED, kUnauthorizedText);
      return true;
    }
    if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH &&
        soup_message_headers_get_content_length(headers) > static_cast<goffset>(kBodyLimit)) {
      respond_text(msg, SOUP_STATUS_REQUEST_ENTITY_TOO_LARGE, kTooLargeText);
      return true;
    }
    return false;
  }

  void serve_page(SoupServerMessage* msg, std::string_view path) const {
    std::string_view method = soup_server_message_get_method(msg);
    if (method != "GET" && method != "HEAD") {
      soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Allow",
                                   "GET, HEAD");
      respond_text(msg, SOUP_STATUS_METHOD_NOT_ALLOWED, "sayfa dosyaları yalnızca GET ile alınır");
      return;
    }
    auto asset = assets::find(path);
    if (!asset) {
      respond_text(msg, SOUP_STATUS_NOT_FOUND, kNotFoundText);
      return;
    }
    std::string csp(config::kContentSecurityPolicy);
    soup_message_headers_replace(soup_server_message_get_response_headers(msg),
                                 "Content-Security-Policy", csp.c_str());
    respond(msg, SOUP_STATUS_OK, asset->content_type, asset->body);
  }

  static guint status_of(Response::Kind kind) {
    switch (kind) {
      case Response::Kind::ok: return SOUP_STATUS_OK;
      case Response::Kind::refused: return SOUP_STATUS_UNPROCESSABLE_ENTITY;
      case Response::Kind::unknown: return SOUP_STATUS_NOT_FOUND;
      case Response::Kind::unreadable: return SOUP_STATUS_BAD_REQUEST;
    }
    return SOUP_STATUS_INTERNAL_SERVER_ERROR;
  }

  void call(SoupServerMessage* msg, std::string_view name) {
    SoupMessageBody* body = soup_server_message_get_request_body(msg);
    GBytes* bytes = soup_message_body_flatten(body);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // A body sent without an announced length is only measured once it has arrived.
    if (size > kBodyLimit) {
      g_bytes_unref(bytes);
      respond_text(msg, SOUP_STATUS_REQUEST_ENTITY_TOO_LARGE, kTooLargeText);
      return;
    }
    std::string text(data == nullptr ? "" : data, size);
    g_bytes_unref(bytes);

    auto pending = std::make_shared<PendingCall>(msg);
    requests.handle(name, std::move(text), [pending](Response response) {
      if (pending->answered) return;
      pending->answered = true;
      if (pending->finished) return;  // the client went away meanwhile
      respond(pending->msg, status_of(response.kind), kJsonType, response.json);
      wipe(response.json);
      if (pending->paused) soup_server_message_unpause(pending->msg);
    });
    if (!pending->answered) {
      pending->paused = true;
      soup_server_message_pause(msg);
    }
  }

  static void on_early(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                       gpointer data) {
    static_cast<Impl*>(data)->refuse_early(msg, path);
  }

  static void on_request(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                         gpointer data) {
    auto* self = static_cast<Impl*>(data);
    std::string_view p(path);
    // The early checks run again: they are cheap, and they hold even for a request the
    // early handler did not see.
    if (self->refuse_early(msg, p)) return;
    if (p.starts_with(kIpcPrefix)) {
      self->call(msg, p.substr(kIpcPrefix.size()));
    } else {
      self->serve_page(msg, p);
    }
  }
};

HttpBridge::HttpBridge(RequestPath& requests, std::string token)
    : impl_(std::make_unique<Impl>(requests, std::move(token))) {}

HttpBridge::~HttpBridge() {
  stop();
  if (impl_->server != nullptr) g_object_unref(impl_->server);
}

std::expected<std::uint16_t, std::string> HttpBridge::listen(std::uint16_t port) {
  if (impl_->server == nullptr) {
    impl_->server = static_cast<SoupServer*>(g_object_new(SOUP_TYPE_SERVER, "server-header", "orvane", nullptr));
    soup_server_add_early_handler(impl_->server, nullptr, Impl::on_early, impl_.get(), nullptr);
    soup_server_add_handler(impl_->server, nullptr, Impl::on_request, impl_.get(), nullptr);
  }
  GError* error = nullptr;
  if (!soup_server_listen_local(impl_->server, port, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    std::string reason = error != nullptr ? error->message : "bilinmeyen hata";
    g_clear_error(&error);
    return std::unexpected(reason);
  }
  GSList* uris = soup_server_get_uris(impl_->server);
  for (GSList* it = uris; it != nullptr; it = it->next) {
    int bound = g_uri_get_port(static_cast<GUri*>(it->data));
    if (bound > 0) impl_->port = static_cast<std::uint16_t>(bound);
  }
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  return impl_->port;
}

std::string HttpBridge::address() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/#token=" + impl_->token;
}

void HttpBridge::stop() {
  if (impl_->server != nullptr) soup_server_disconnect(impl_->server);
}

}  // namespace orvane::bridge
