// The loopback HTTP bridge of `orvane serve`.
//
// It serves the page's files and carries the page's command calls to the dispatcher:
//
//   POST /ipc/<command>   body: the JSON object of arguments (empty body: {})
//                         header: Authorization: Bearer <token>
//   200  the command's JSON result
//   422  a JSON string: the error text (an AppError's text, or the argument-decoding text)
//   400  a JSON string: the body is not a JSON object in UTF-8, or nests too deep
//   404  unknown command (JSON string)      401  missing or wrong token
//   403  a Host other than 127.0.0.1:PORT / localhost:PORT, or a foreign Origin
//   405  a method other than POST on /ipc/  413  a body over kBodyLimit bytes
//
// The server listens on 127.0.0.1 only and carries bytes only: the request path (shared
// with the window) reads, checks and runs the call. A call keeps its HTTP request paused
// until it is answered, and the loop serves other requests meanwhile. Page files are answered with their content type and the page's content
// security policy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "core/request.h"

namespace orvane::bridge {

// Bodies above this size are refused with 413 before they are read when their length is
// announced; a body sent in chunks is cut off (the connection closed) once it passes it.
// Requests without the right token are refused before their body is read, and the
// connections themselves are bounded (src/bridge/connections.h).
inline constexpr std::size_t kBodyLimit = 16u * 1024u * 1024u;

// The bridge's own texts (sent as JSON strings).
inline constexpr std::string_view kUnauthorizedText = "yetkisiz istek: erişim anahtarı eksik ya da yanlış";
inline constexpr std::string_view kForeignHostText = "izin verilmeyen istek: Host başlığı bu sunucunun değil";
inline constexpr std::string_view kForeignOriginText = "izin verilmeyen istek: Origin bu sayfanın değil";
inline constexpr std::string_view kMethodText = "komutlar yalnızca POST ile çağrılır";
inline constexpr std::string_view kTooLargeText = "istek gövdesi çok büyük";
inline constexpr std::string_view kNotFoundText = "sayfa dosyası bulunamadı";

// A fresh one-time token: 32 random bytes from the system's secure source, base64url
// without padding (43 characters).
std::string new_token();

// Host header check: exactly "127.0.0.1:PORT" or "localhost:PORT" (letters in any case).
bool host_allowed(std::string_view host, std::uint16_t port);
// Origin check: absent (a client that is not a browser) or the page's own origin,
// "http://127.0.0.1:PORT" or "http://localhost:PORT".
bool origin_allowed(std::optional<std::string_view> origin, std::uint16_t port);
// "Bearer <token>" with the right token, compared in constant time.
bool token_matches(std::optional<std::string_view> authorization, std::string_view token);

// What the bridge serves besides commands, handed in by the program so that the bridge
// carries bytes and knows nothing of where the page comes from.
struct PageFiles {
  struct File {
    std::string content_type;
    std::string body;
  };
  // The file at a request path ("/" means the index), or none.
  std::function<std::optional<File>(std::string_view path)> find;
  // The Content-Security-Policy header sent with every page file.
  std::string content_security_policy;
};

class HttpBridge {
 public:
  HttpBridge(RequestPath& requests, PageFiles page, std::string token);
  ~HttpBridge();
  HttpBridge(const HttpBridge&) = delete;
  HttpBridge& operator=(const HttpBridge&) = delete;

  // Listens on 127.0.0.1:port (0: any free port); the port bound, or the reason.
  std::expected<std::uint16_t, std::string> listen(std::uint16_t port);
  // The page's address with its token: http://127.0.0.1:PORT/#token=TOKEN
  std::string address() const;
  // Stops accepting and drops open connections.
  void stop();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvane::bridge
