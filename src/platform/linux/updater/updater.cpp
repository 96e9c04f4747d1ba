#include "platform/updater.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <libsoup/soup.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "core/atomic_file.h"
#include "platform/linux/updater/feed.h"
#include "platform/linux/updater/minisign.h"

namespace orvane {

namespace {

// Seconds a request may stay silent before it is given up.
constexpr unsigned kRequestTimeoutSeconds = 30;
constexpr std::size_t kChunkBytes = 64 * 1024;
// The feed is a small JSON object; anything larger is not one.
constexpr std::size_t kMaxFeedBytes = 1024 * 1024;
constexpr std::string_view kCancelled = "güncelleme durduruldu";
constexpr std::string_view kTooLarge = "sunucunun yanıtı beklenenden büyük";

template <class T>
struct GObjectDeleter {
  void operator()(T* p) const {
    if (p != nullptr) g_object_unref(p);
  }
};
template <class T>
using GPtr = std::unique_ptr<T, GObjectDeleter<T>>;

struct ErrorDeleter {
  void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorDeleter>;

std::string user_agent() { return "orvane-ai-masaustu"; }

GPtr<SoupSession> new_session() {
  return GPtr<SoupSession>(soup_session_new_with_options("timeout", kRequestTimeoutSeconds,
                                                         "user-agent", user_agent().c_str(),
                                                         nullptr));
}

std::string errno_text(int code) { return g_strerror(code); }

// Whether this process may put a new file in place of `target`: the rename needs a
// directory it can write to. Asked before anything is downloaded, so that an install it
// does not own (a system package's, or one made immutable) is refused at once.
std::expected<void, std::string> replaceable(const std::filesystem::path& target) {
  std::filesystem::path dir = target.parent_path();
  if (access(dir.c_str(), W_OK | X_OK) != 0) {
    return std::unexpected("program güncellenemiyor: " + dir.string() + " klasörüne yazılamıyor (" +
                           errno_text(errno) + ")");
  }
  return {};
}

// Writes `data` to a new file beside `target` and renames it over `target` (the shared
// atomic writer: a random name opened O_EXCL|O_NOFOLLOW, synced, renamed, the directory
// synced), so the program at `target` is always a whole one. The file never grows past
// `limit` bytes; on any failure the new file is removed.
std::expected<void, std::string> replace_file(const std::filesystem::path& target,
                                              GInputStream* data, std::size_t limit,
                                              GCancellable* cancellable) {
  // The new program keeps the old one's permissions (executable by default).
  mode_t mode = 0755;
  struct stat old {};
  if (stat(target.c_str(), &old) == 0) mode = old.st_mode & 07777;
  auto file = files::TempFile::beside(target, mode);
  if (!file) return std::unexpected("yeni sürüm yazılamadı: " + file.error().display());

  std::size_t total = 0;
  std::string buffer(kChunkBytes, '\0');
  while (true) {
    GError* raw = nullptr;
    gssize n = g_input_stream_read(data, buffer.data(), buffer.size(), cancellable, &raw);
    if (n < 0) {
      ErrorPtr error(raw);
      if (g_cancellable_is_cancelled(cancellable)) return std::unexpected(std::string(kCancelled));
      return std::unexpected("paket açılamadı: " + std::string(error->message));
    }
    if (n == 0) break;
    total += static_cast<std::size_t>(n);
    if (total > limit) return std::unexpected("paketten çıkan program beklenenden büyük");
    if (auto written = file->write(std::string_view(buffer.data(), static_cast<std::size_t>(n))); !written) {
      return std::unexpected("yeni sürüm yazılamadı: " + written.error().display());
    }
  }
  if (total == 0) return std::unexpected("paket boş");
  if (auto placed = file->commit(target); !placed) {
    return std::unexpected("yeni sürüm yerine konamadı: " + placed.error().display());
  }
  return {};
}

struct Response {
  GPtr<SoupSession> session;
  GPtr<SoupMessage> message;
  GPtr<GInputStream> stream;
};

// Sends a GET and waits for the response's headers; the body is read from `stream`.
std::expected<Response, std::string> get(const std::string& url, const char* accept,
                                         GCancellable* cancellable) {
  Response response;
  response.session = new_session();
  response.message.reset(soup_message_new("GET", url.c_str()));
  if (!response.message) return std::unexpected("adres geçersiz: " + url);
  if (accept != nullptr) {
    soup_message_headers_replace(soup_message_get_request_headers(response.message.get()),
                                 "Accept", accept);
  }
  GError* raw = nullptr;
  response.stream.reset(
      soup_session_send(response.session.get(), response.message.get(), cancellable, &raw));
  if (!response.stream) {
    ErrorPtr error(raw);
    if (g_cancellable_is_cancelled(cancellable)) return std::unexpected(std::string(kCancelled));
    return std::unexpected(std::string(error->message));
  }
  return response;
}

class SoupUpdater final : public Updater {
 public:
  explicit SoupUpdater(UpdaterSettings settings)
      : settings_(std::move(settings)), cancellable_(g_cancellable_new()) {}

  void cancel() override { g_cancellable_cancel(cancellable_.get()); }

  std::expected<std::optional<Update>, std::string> check() override {
    if (auto key = public_key(); !key) return std::unexpected(key.error());
    std::string url = update_feed::expand_endpoint(settings_);
    if (!update_feed::url_allowed(url, settings_.endpoint)) {
      return std::unexpected("güncelleme adresi HTTPS değil: " + url);
    }
    auto response = get(url, "application/json", cancellable_.get());
    if (!response) return std::unexpected("güncelleme sunucusuna ulaşılamadı: " + response.error());
    unsigned status = soup_message_get_status(response->message.get());
    if (status == SOUP_STATUS_NO_CONTENT) return std::optional<Update>();
    if (status < 200 || status >= 300) return std::unexpected(std::string(update_feed::kBadStatus));

    std::string body;
    auto read = read_all(response->stream.get(), kMaxFeedBytes, body, nullptr);
    if (!read) return std::unexpected(read.error());
    return update_feed::read_answer(body, settings_);
  }

  std::expected<void, std::string> download_and_install(const Update& update,
                                                        const DownloadEvents& events) override {
    auto key = public_key();
    if (!key) return std::unexpected(key.error());
    // A signature that cannot be read, or that another key made, is refused before
    // anything is downloaded.
    auto signature_file = minisign::base64_decode(update.signature);
    if (!signature_file) return std::unexpected("paketin imzası " + signature_file.error());
    auto signature = minisign::parse_signature(*signature_file);
    if (!signature) return std::unexpected("paket doğrulanamadı: " + signature.error());
    if (auto signer = minisign::check_signer(*key, *signature); !signer) {
      return std::unexpected("paket doğrulanamadı: " + signer.error());
    }
    // The comment is checked here to refuse early; `verify` below proves it genuine
    // before anything is written.
    if (auto release = update_feed::check_release_comment(signature->trusted_comment, update, settings_);
        !release) {
      return std::unexpected("paket doğrulanamadı: " + release.error());
    }
    if (!update_feed::url_allowed(update.url, settings_.endpoint)) {
      return std::unexpected("paket adresi HTTPS değil: " + update.url);
    }
    if (auto writable = replaceable(settings_.install_path); !writable) return writable;

    auto response = get(update.url, nullptr, cancellable_.get());
    if (!response) return std::unexpected("paket indirilemedi: " + response.error());
    unsigned status = soup_message_get_status(response->message.get());
    if (status < 200 || status >= 300) {
      return std::unexpected("paket indirilemedi: sunucu " + std::to_string(status) + " yanıtı verdi");
    }
    SoupMessageHeaders* headers = soup_message_get_response_headers(response->message.get());
    std::optional<std::uint64_t> length;
    if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH) {
      length = static_cast<std::uint64_t>(soup_message_headers_get_content_length(headers));
    }
    if (length && *length > settings_.max_package_bytes) return std::unexpected(std::string(kTooLarge));
    if (events.started) events.started(length);

    std::string package;
    auto read = read_all(response->stream.get(), settings_.max_package_bytes, package, &events);
    if (!read) return std::unexpected(read.error());
    // A connection closed early ends the body without an error: only the count shows it.
    if (length && package.size() != *length) {
      return std::unexpected("indirme yarıda kaldı: " + std::to_string(*length) + " bayttan " +
                             std::to_string(package.size()) + " bayt alındı");
    }
    if (events.finished) events.finished();

    if (auto verified = minisign::verify(*key, *signature, package); !verified) {
      return std::unexpected("paket doğrulanamadı: " + verified.error());
    }
    return install(package);
  }

 private:
  std::expected<minisign::PublicKey, std::string> public_key() const {
    if (settings_.public_key.empty()) return std::unexpected("güncelleme anahtarı tanımlı değil");
    auto file = minisign::base64_decode(settings_.public_key);
    if (!file) return std::unexpected("güncelleme anahtarı okunamadı");
    return minisign::parse_public_key(*file);
  }

  // Reads the body into `out`, giving up past `limit` bytes.
  std::expected<void, std::string> read_all(GInputStream* stream, std::size_t limit,
                                            std::string& out, const DownloadEvents* events) const {
    std::string buffer(kChunkBytes, '\0');
    while (true) {
      GError* raw = nullptr;
      gssize n = g_input_stream_read(stream, buffer.data(), buffer.size(), cancellable_.get(), &raw);
      if (n < 0) {
        ErrorPtr error(raw);
        if (g_cancellable_is_cancelled(cancellable_.get())) return std::unexpected(std::string(kCancelled));
        return std::unexpected("indirme yarıda kaldı: " + std::string(error->message));
      }
      if (n == 0) return {};
      if (out.size() + static_cast<std::size_t>(n) > limit) return std::unexpected(std::string(kTooLarge));
      out.append(buffer.data(), static_cast<std::size_t>(n));
      if (events != nullptr && events->progress) events->progress(static_cast<std::size_t>(n));
    }
  }

  std::expected<void, std::string> install(const std::string& package) const {
    GPtr<GInputStream> memory(g_memory_input_stream_new_from_data(package.data(),
                                                                  static_cast<gssize>(package.size()),
                                                                  nullptr));
    GPtr<GZlibDecompressor> gunzip(g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP));
    GPtr<GInputStream> unpacked(g_converter_input_stream_new(memory.get(), G_CONVERTER(gunzip.get())));
    return replace_file(settings_.install_path, unpacked.get(), settings_.max_program_bytes,
                        cancellable_.get());
  }

  UpdaterSettings settings_;
  GPtr<GCancellable> cancellable_;
};

}  // namespace

std::unique_ptr<Updater> make_updater(UpdaterSettings settings) {
  return std::make_unique<SoupUpdater>(std::move(settings));
}

}  // namespace orvane
