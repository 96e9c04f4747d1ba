// The bridge's listening socket and the connections it hands to libsoup, kept bounded.
//
// libsoup's own listener accepts without limit, keeps a half-sent request open for
// minutes, and stops accepting for good once the process runs out of descriptors. Here
// the bridge accepts itself and then lets libsoup speak HTTP on each connection:
//   - at most kMaxConnections are open at once. A newcomer over the cap takes the place
//     of the oldest connection that has not finished its request headers or was refused
//     (a client that keeps connecting cannot crowd out the page's calls); when every
//     connection holds a request that passed the checks, the newcomer is closed at once;
//   - a connection must finish its request headers within kHeaderSeconds, its body within
//     kBodySeconds, and may sit idle between requests for kIdleSeconds; past its deadline
//     it is shut down (a call that is running, for example one waiting on a file panel,
//     has no deadline), unless bytes it sent are waiting unread: a request that arrived
//     while the program was paused is then read and answered (once per connection);
//   - when accepting fails for lack of descriptors, accepting pauses briefly and resumes,
//     so the listener comes back once descriptors are free;
//   - a request refused from its headers alone is answered and its connection closed
//     without its body being read.
#pragma once

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace orvane::bridge {

inline constexpr std::size_t kMaxConnections = 64;
inline constexpr int kHeaderSeconds = 5;
inline constexpr int kBodySeconds = 30;
inline constexpr int kIdleSeconds = 15;

// Raises the soft limit of open files to the hard limit (best effort).
void raise_open_file_limit();

class Connections {
 public:
  explicit Connections(SoupServer* server);
  ~Connections();
  Connections(const Connections&) = delete;
  Connections& operator=(const Connections&) = delete;

  // Listens on 127.0.0.1:port (0: any free port); the port bound, or the reason.
  std::expected<std::uint16_t, std::string> listen(std::uint16_t port);
  // Stops accepting and closes every connection.
  void stop();

  // Deadline steps of a message's connection. `headers_read` also marks its request as
  // having passed the header checks (Host, Origin, token).
  void headers_read(SoupServerMessage* msg);
  void request_read(SoupServerMessage* msg);
  void request_done(SoupServerMessage* msg);

  // Answers `msg` with `status` and the JSON text `body` directly on its connection and
  // closes it; nothing more of the request is read.
  void refuse(SoupServerMessage* msg, unsigned status, std::string_view body);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace orvane::bridge
