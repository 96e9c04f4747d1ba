/*
 * Answers loopback HTTP requests for page files and for calls under /ipc/. The early handler
 * checks a request's headers, then either refuses it through Connections or, for a call, attaches
 * a Body that on_chunk fills. Once the request is read, on_request checks again and hands the
 * collected text to the request path or looks up a page file. A call not answered at once leaves
 * its message paused until the response callback resumes it. The handlers share one Impl as raw
 * callback data, and listen() must have bound a port before the Host and Origin checks can match.
 */
#include "bridge/http_bridge.h"

#include <glib.h>
#include <libsoup/soup.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <array>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include <string.h>

#include "bridge/connections.h"
#include "platform/linux/loop/main_loop.h"

namespace orvane::bridge {

namespace {

constexpr std::string_view kIpcPrefix = "/ipc/";
constexpr std::string_view kJsonType = "application/json; charset=utf-8";

// ASCII bytes are compared after folding. The casts to unsigned char matter because tolower is
// undefined for negative char values, which a header byte above 0x7F could produce.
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

// The view points into the header storage, so it must not be kept once those headers change or the
// message goes. A missing header gives no value, which origin_allowed treats differently from a
// present one.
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
  // libsoup keeps no connection it was handed open past its answer (the bridge accepts
  // connections itself); saying so lets a client open its next one at once instead of
  // sending on one that is closing.
  soup_message_headers_replace(headers, "Connection", "close");
  soup_server_message_set_status(msg, status, nullptr);
  // libsoup needs a NUL-terminated type, which a string_view does not promise. The body is passed
  // with SOUP_MEMORY_COPY, so the caller may wipe or free its own text right after this returns.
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

// Regroups the random bytes from eight bits to six, the highest bits first. The 32 bytes hold 256
// bits: 42 characters take 252 of them, and the last 4 bits make the 43rd character.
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
    // Old bits shifted out of the top of acc do no harm: at most 4 bits are left over from the
    // previous byte, so no more than the low 12 are still needed.
    acc = (acc << 8) | b;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out.push_back(kAlphabet[(acc >> bits) & 0x3Fu]);
    }
  }
  // The remaining bits are moved to the top of a six-bit group and padded with zeros, so 4
  // leftover bits are shifted left by 2.
  if (bits > 0) out.push_back(kAlphabet[(acc << (6 - bits)) & 0x3Fu]);
  OPENSSL_cleanse(bytes.data(), bytes.size());
  return out;
}

// With port 8080 the suffix is ":8080", so "LocalHost:8080" leaves "LocalHost" and passes, while
// "localhost", "localhost:80" and a bare ":8080" fail. A Host without a port is refused even when
// the port is 80.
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
  // What follows the scheme must be exactly a permitted host and port, so an origin with a
  // trailing slash or a path fails the suffix test.
  return host_allowed(origin->substr(kScheme.size()), port);
}

bool token_matches(std::optional<std::string_view> authorization, std::string_view token) {
  constexpr std::string_view kScheme = "Bearer ";
  // An empty expected token matches nothing; otherwise a bare "Bearer " would be accepted. The
  // scheme is matched with its exact case and a single space.
  if (!authorization || token.empty() || !authorization->starts_with(kScheme)) return false;
  std::string_view given = authorization->substr(kScheme.size());
  // CRYPTO_memcmp reads the same number of bytes from both sides, so the lengths must agree first.
  // Only the length can make this return early, not the position of a wrong character.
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
    // The handler carries this object's address, so it is disconnected before the reference is
    // dropped; the message may outlive this object and would otherwise signal freed memory.
    g_signal_handler_disconnect(msg, finished_handler);
    g_object_unref(msg);
  }
  PendingCall(const PendingCall&) = delete;
  PendingCall& operator=(const PendingCall&) = delete;
};

struct HttpBridge::Impl {
  // Held by reference, so the request path must outlive the bridge.
  RequestPath& requests;
  PageFiles page;
  std::string token;
  SoupServer* server = nullptr;
  std::unique_ptr<Connections> connections;
  // The port actually bound, set by listen(); check_headers compares Host and Origin with it.
  std::uint16_t port = 0;

  Impl(RequestPath& r, PageFiles p, std::string t) : requests(r), page(std::move(p)), token(std::move(t)) {}

  struct Refusal {
    guint status;
    std::string_view text;
    const char* allow = nullptr;  // the Allow header of a 405
  };

  // The checks that need nothing but the headers: Host, Origin, method, token and the
  // announced body size. A refused request is answered before any of its body is read.
  std::optional<Refusal> check_headers(SoupServerMessage* msg, std::string_view path) const {
    SoupMessageHeaders* headers = soup_server_message_get_request_headers(msg);
    auto host = header(headers, "Host");
    if (!host || !host_allowed(*host, port)) return Refusal{SOUP_STATUS_FORBIDDEN, kForeignHostText};
    if (!origin_allowed(header(headers, "Origin"), port)) {
      return Refusal{SOUP_STATUS_FORBIDDEN, kForeignOriginText};
    }
    const SoupEncoding encoding = soup_message_headers_get_encoding(headers);
    const bool has_body = encoding == SOUP_ENCODING_CHUNKED ||
                          (encoding == SOUP_ENCODING_CONTENT_LENGTH && soup_message_headers_get_content_length(headers) > 0);
    if (!path.starts_with(kIpcPrefix)) {
      // Page files are only fetched: a body there is never expected, so none is read.
      if (has_body) return Refusal{SOUP_STATUS_REQUEST_ENTITY_TOO_LARGE, kTooLargeText};
      return std::nullopt;
    }
    if (std::string_view(soup_server_message_get_method(msg)) != "POST") {
      return Refusal{SOUP_STATUS_METHOD_NOT_ALLOWED, kMethodText, "POST"};
    }
    if (!token_matches(header(headers, "Authorization"), token)) {
      return Refusal{SOUP_STATUS_UNAUTHORIZED, kUnauthorizedText};
    }
    // A length equal to kBodyLimit passes. A chunked body announces no length, so it passes here
    // and is counted in on_chunk instead.
    if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH &&
        soup_message_headers_get_content_length(headers) > static_cast<goffset>(kBodyLimit)) {
      return Refusal{SOUP_STATUS_REQUEST_ENTITY_TOO_LARGE, kTooLargeText};
    }
    return std::nullopt;
  }

  // The body of a call, collected chunk by chunk instead of by libsoup, so that it is
  // cut off at the limit and wiped when the message goes.
  struct Body {
    std::string bytes;
    bool over = false;
    ~Body() { wipe(bytes); }
  };
  static constexpr const char* kBodyKey = "orvane-body";

  static void on_chunk(SoupServerMessage* msg, GBytes* chunk, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    auto* body = static_cast<Body*>(g_object_get_data(G_OBJECT(msg), kBodyKey));
    if (body == nullptr || body->over) return;
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(chunk, &size));
    // The sum is tested before appending, so the kept text never exceeds the limit: 16777216 bytes
    // in total are accepted, one more is not.
    if (body->bytes.size() + size > kBodyLimit) {
      // Set before refusing, so that later chunks are ignored and call() answers 413 instead of
      // running the command with a partial body.
      body->over = true;
      wipe(body->bytes);
      explicit_bzero(const_cast<char*>(bytes), size);
      // Answered like an announced length over the limit; the rest of the body is
      // drained briefly and dropped, never kept.
      self->connections->refuse(msg, SOUP_STATUS_REQUEST_ENTITY_TOO_LARGE, wire_json(Json(std::string(kTooLargeText))));
      return;
    }
    body->bytes.append(bytes, size);
    explicit_bzero(const_cast<char*>(bytes), size);
  }

  void serve_page(SoupServerMessage* msg, std::string_view path) const {
    std::string_view method = soup_server_message_get_method(msg);
    if (method != "GET" && method != "HEAD") {
      soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Allow",
                                   "GET, HEAD");
      respond_text(msg, SOUP_STATUS_METHOD_NOT_ALLOWED, "sayfa dosyaları yalnızca GET ile alınır");
      return;
    }
    // An unset find function counts as having no file, since calling an empty std::function would
    // throw.
    auto file = page.find ? page.find(path) : std::nullopt;
    if (!file) {
      respond_text(msg, SOUP_STATUS_NOT_FOUND, kNotFoundText);
      return;
    }
    soup_message_headers_replace(soup_server_message_get_response_headers(msg),
                                 "Content-Security-Policy", page.content_security_policy.c_str());
    respond(msg, SOUP_STATUS_OK, file->content_type, file->body);
  }

  static guint status_of(Response::Kind kind) {
    switch (kind) {
      case Response::Kind::ok: return SOUP_STATUS_OK;
      case Response::Kind::refused: return SOUP_STATUS_UNPROCESSABLE_ENTITY;
      case Response::Kind::unknown: return SOUP_STATUS_NOT_FOUND;
      case Response::Kind::unreadable: return SOUP_STATUS_BAD_REQUEST;
    }
    // Reached only when kind holds a value outside the listed ones.
    return SOUP_STATUS_INTERNAL_SERVER_ERROR;
  }

  // The answer may come while handle() is still running or later. In the first case nothing is
  // paused and the response is already set on return; in the second the message is paused here and
  // the callback resumes it.
  void call(SoupServerMessage* msg, std::string_view name) {
    auto* body = static_cast<Body*>(g_object_get_data(G_OBJECT(msg), kBodyKey));
    if (body == nullptr || body->over) {
      respond_text(msg, SOUP_STATUS_REQUEST_ENTITY_TOO_LARGE, kTooLargeText);
      return;
    }
    std::string text = std::move(body->bytes);

    auto pending = std::make_shared<PendingCall>(msg);
    requests.handle(name, std::move(text), [pending](Response response) {
      // Only the first answer counts; a repeated callback would otherwise change a response that
      // may already be on its way.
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

  // Runs when the headers are in and before the body is read, which is the moment to refuse
  // cheaply or to arrange how the body is collected.
  static void on_early(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                       gpointer data) {
    auto* self = static_cast<Impl*>(data);
    std::string_view p(path);
    if (auto refusal = self->check_headers(msg, p)) {
      if (refusal->allow != nullptr) {
        soup_message_headers_replace(soup_server_message_get_response_headers(msg), "Allow", refusal->allow);
      }
      self->connections->refuse(msg, refusal->status, wire_json(Json(std::string(refusal->text))));
      return;
    }
    self->connections->headers_read(msg);
    if (!p.starts_with(kIpcPrefix)) return;
    // Without accumulation libsoup keeps no copy of its own; the chunks reach on_chunk only
    // through the signal, so call() must read the attached Body and not the message's request
    // body.
    soup_message_body_set_accumulate(soup_server_message_get_request_body(msg), FALSE);
    auto* body = new Body();
    // An announced length (already checked against the limit) is kept in one piece, so
    // the secrets it may hold are not left behind in buffers it outgrew.
    SoupMessageHeaders* headers = soup_server_message_get_request_headers(msg);
    if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH) {
      body->bytes.reserve(static_cast<std::size_t>(soup_message_headers_get_content_length(headers)));
    }
    // The message owns the Body from here on, and its destruction wipes whatever text call() has
    // not moved out.
    g_object_set_data_full(G_OBJECT(msg), kBodyKey, body, [](gpointer b) { delete static_cast<Body*>(b); });
    g_signal_connect(msg, "got-chunk", G_CALLBACK(&Impl::on_chunk), self);
  }

  static void on_request(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                         gpointer data) {
    auto* self = static_cast<Impl*>(data);
    std::string_view p(path);
    // Every request passed the early handler; the checks hold here too, in case one did not.
    if (auto refusal = self->check_headers(msg, p)) {
      respond_text(msg, refusal->status, refusal->text);
      return;
    }
    if (p.starts_with(kIpcPrefix)) {
      // "/ipc/notes_list" hands on "notes_list"; the name is not checked here, and an unknown one
      // comes back as Response::Kind::unknown.
      self->call(msg, p.substr(kIpcPrefix.size()));
      loop::scrub_stack_when_idle();
    } else {
      self->serve_page(msg, p);
    }
  }

  static void on_read(SoupServer*, SoupServerMessage* msg, gpointer data) {
    static_cast<Impl*>(data)->connections->request_read(msg);
  }
  // Connected to both the finished and the aborted signal, so a request that breaks off also
  // reaches request_done.
  static void on_done(SoupServer*, SoupServerMessage* msg, gpointer data) {
    static_cast<Impl*>(data)->connections->request_done(msg);
  }
};

HttpBridge::HttpBridge(RequestPath& requests, PageFiles page, std::string token)
    : impl_(std::make_unique<Impl>(requests, std::move(page), std::move(token))) {}

HttpBridge::~HttpBridge() {
  // Stopping comes first, while the server and the connections both still exist.
  stop();
  if (impl_->server != nullptr) g_object_unref(impl_->server);
}

std::expected<std::uint16_t, std::string> HttpBridge::listen(std::uint16_t port) {
  // The server and its handlers are set up once, so another listen() does not register them twice.
  // Connections is created before listening starts because the handlers use it without a null
  // check.
  if (impl_->server == nullptr) {
    impl_->server = static_cast<SoupServer*>(g_object_new(SOUP_TYPE_SERVER, "server-header", "orvane", nullptr));
    soup_server_add_early_handler(impl_->server, nullptr, Impl::on_early, impl_.get(), nullptr);
    soup_server_add_handler(impl_->server, nullptr, Impl::on_request, impl_.get(), nullptr);
    g_signal_connect(impl_->server, "request-read", G_CALLBACK(&Impl::on_read), impl_.get());
    g_signal_connect(impl_->server, "request-finished", G_CALLBACK(&Impl::on_done), impl_.get());
    g_signal_connect(impl_->server, "request-aborted", G_CALLBACK(&Impl::on_done), impl_.get());
    impl_->connections = std::make_unique<Connections>(impl_->server);
  }
  auto bound = impl_->connections->listen(port);
  // Stored only on success. When 0 was asked for, this is the port the system chose, and the Host
  // check needs that one.
  if (bound) impl_->port = *bound;
  return bound;
}

std::string HttpBridge::address() const {
  // The token sits in the fragment, which browsers do not send in requests, so the page has to
  // read it there and put it in the Authorization header itself.
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/#token=" + impl_->token;
}

// The null checks let this run before any listen(); the destructor also calls it, possibly after
// an explicit stop.
void HttpBridge::stop() {
  if (impl_->connections != nullptr) impl_->connections->stop();
  if (impl_->server != nullptr) soup_server_disconnect(impl_->server);
}

}  // namespace orvane::bridge
