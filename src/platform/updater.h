// Updater: finds a newer version of the program on the vendor's update feed, downloads
// its package, checks the package's minisign signature against the built-in public key
// and installs it by replacing the program's executable.
//
// The feed is a JSON object fetched with a GET of the endpoint (`Accept:
// application/json`): status 204 means no update; otherwise `version`, optional `notes`
// and `pub_date`, and either `url` and `signature` directly or a `platforms` map from a
// platform key ("linux-x86_64-bin", falling back to "linux-x86_64") to an object holding
// them. An update is offered only when `version` is a newer semantic version than the
// running one. `signature` is the Base64 text of the package's `.minisig` file.
//
// The package is the program's executable, gzip-compressed. Nothing is written next to
// the executable before the whole package has been received and its signature verified;
// the new executable then takes the old one's place in one rename, so a failure at any
// step leaves the installed program as it was.
//
// Every call blocks: the window shell runs them off its event-loop thread and cancels
// them when it ends. Failures are texts for the user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvane {

struct UpdaterSettings {
  // HTTPS address of the feed. Placeholders {{current_version}}, {{target}}, {{arch}} and
  // {{bundle_type}} (also URL-encoded) are replaced before the request. A plain-HTTP
  // address is accepted only for the loopback host 127.0.0.1, and only then may package
  // addresses be plain HTTP on that host too.
  std::string endpoint;
  // The Base64 text of a minisign public-key file (comment line and key line).
  std::string public_key;
  std::string current_version;
  std::string target = "linux";
  std::string arch = "x86_64";
  std::string bundle_type = "bin";
  // The executable an install replaces.
  std::filesystem::path install_path;
  // Upper bounds that keep a hostile server from exhausting memory or disk: the package
  // as downloaded, and the executable it unpacks to.
  std::size_t max_package_bytes = 512 * 1024 * 1024;
  std::size_t max_program_bytes = 1024 * 1024 * 1024;
};

struct Update {
  std::string version;
  std::string current_version;
  std::string date;   // `pub_date`, empty when absent
  std::string notes;  // empty when absent
  std::string url;
  std::string signature;
};

// Progress of one download. `started` carries the package's announced length (none when
// the server does not announce one); `progress` the length of each received chunk;
// `finished` follows the last chunk, before the package is verified and installed.
struct DownloadEvents {
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::size_t chunk_length)> progress;
  std::function<void()> finished;
};

class Updater {
 public:
  virtual ~Updater() = default;
  // None when the feed offers nothing newer than the running version.
  virtual std::expected<std::optional<Update>, std::string> check() = 0;
  virtual std::expected<void, std::string> download_and_install(const Update& update,
                                                                const DownloadEvents& events) = 0;
  // Makes the calls in progress, and every later one, end soon with an error; nothing is
  // installed after it. Safe from any thread.
  virtual void cancel() = 0;
};

// The Linux updater: HTTP through libsoup, signatures through libsodium.
std::unique_ptr<Updater> make_updater(UpdaterSettings settings);

}  // namespace orvane
