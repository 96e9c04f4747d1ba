// One chat-completions request with a streamed answer, made with libsoup on the calling
// thread's main context. Redirects are not followed: the request goes to the checked
// address or nowhere, and its key with it. Text arrives through `on_text` piece by piece; `on_end` is called
// exactly once, after the last piece: complete, stopped by `stop()`, or failed with a
// Turkish sentence for the user. The API key goes only into the Authorization header and
// is never logged or put into an error text.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orvane::assistant {

enum class EndKind { Complete, Stopped, Failed };

struct StreamEnd {
  EndKind kind = EndKind::Complete;
  std::string error;  // the user's sentence when Failed
};

struct ChatRequest {
  std::string url;  // the chat-completions address
  std::string api_key;
  std::string body;  // the JSON request body, sent byte for byte
};

struct StreamCallbacks {
  std::function<void(std::string_view text)> on_text;
  std::function<void(const StreamEnd& end)> on_end;
};

// The sentences the user sees.
namespace texts {
inline constexpr std::string_view kNoNetwork =
    "Yapay zekâ sunucusuna bağlanılamadı. Ağ bağlantınızı ve Ayarlar'daki sunucu adresini denetleyin.";
inline constexpr std::string_view kTimedOut = "Yapay zekâ sunucusu zamanında yanıt vermedi (zaman aşımı).";
inline constexpr std::string_view kTls = "Yapay zekâ sunucusunun güvenlik sertifikası doğrulanamadı.";
inline constexpr std::string_view kCutOff = "Yapay zekâ yanıtı yarıda kesildi; gelen kısım saklandı.";
inline constexpr std::string_view kUnreadable = "Yapay zekâ sunucusunun yanıtı anlaşılamadı.";
inline constexpr std::string_view kTooLong =
    "Yapay zekâ yanıtı çok uzun: en fazla 4 MB metin alınır; o kadarı saklandı.";
}  // namespace texts

// The most an answer may bring: its text, and a whole (not streamed) answer's body, which
// JSON escaping may make up to twice as long as its text. An error answer's body is read
// only as far as kMaxErrorBody. Past these the request ends, failed, with what arrived.
inline constexpr std::size_t kMaxAnswerText = std::size_t{4} << 20;
inline constexpr std::size_t kMaxAnswerBody = 2 * kMaxAnswerText;
inline constexpr std::size_t kMaxErrorBody = 64 * 1024;

// The sentence for an HTTP status other than 200, with the server's own message if any.
std::string status_text(unsigned status, std::string_view body);

class ChatStream {
 public:
  // `timeout_seconds`: how long any one network step (connecting, waiting for the next
  // piece of the answer) may take before the request fails as timed out.
  ChatStream(ChatRequest request, StreamCallbacks callbacks, unsigned timeout_seconds = 120);
  // Stops a running request; `on_end` is not called any more after destruction.
  ~ChatStream();
  ChatStream(const ChatStream&) = delete;
  ChatStream& operator=(const ChatStream&) = delete;

  void start();
  // Ends the request; `on_end` follows with Stopped (unless it already ended).
  void stop();

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace orvane::assistant
