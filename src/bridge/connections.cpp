#include "bridge/connections.h"

#include <sys/resource.h>

#include <algorithm>
#include <vector>

namespace orvane::bridge {

namespace {

constexpr gint64 kSecond = G_USEC_PER_SEC;
// A refused connection is drained (and its bytes dropped) this long, or this much, before
// it is closed, so that the client reads the answer instead of a reset.
constexpr gint64 kDrainTime = 2 * kSecond;
constexpr std::size_t kDrainBytes = 1u << 20;
// How long accepting pauses after the process ran out of descriptors.
constexpr guint kRetryAcceptMs = 100;

}  // namespace

void raise_open_file_limit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

struct Connections::Impl {
  struct Entry {
    GSocketConnection* connection = nullptr;  // ours: one reference
    GSocket* socket = nullptr;                // the connection's
    gint64 deadline = 0;                      // monotonic µs; 0: none
    GIOStream* taken = nullptr;               // set once the connection was taken from libsoup
    GSource* drain = nullptr;
    std::size_t drained = 0;
    std::string peer;  // the client's address and port: what libsoup tells of a message
    bool checked = false;  // a request on it passed the header checks
    bool grace_given = false;
  };

  SoupServer* server;
  GSocket* listener = nullptr;
  GSource* accepting = nullptr;
  guint retry = 0;
  guint ticker = 0;
  std::vector<std::unique_ptr<Entry>> entries;

  explicit Impl(SoupServer* s) : server(s) {}

  Entry* find(GSocket* socket) {
    for (auto& e : entries) {
      if (e->socket == socket) return e.get();
    }
    return nullptr;
  }
  // A message names its connection only by the client's address (the connection was
  // handed to libsoup as a stream, so it knows no socket).
  Entry* find(SoupServerMessage* msg) {
    std::string peer = peer_of(soup_server_message_get_remote_address(msg));
    if (peer.empty()) return nullptr;
    for (auto& e : entries) {
      if (e->peer == peer) return e.get();
    }
    return nullptr;
  }

  static std::string peer_of(GSocketAddress* address) {
    if (address == nullptr || !G_IS_INET_SOCKET_ADDRESS(address)) return {};
    auto* inet = G_INET_SOCKET_ADDRESS(address);
    gchar* host = g_inet_address_to_string(g_inet_socket_address_get_address(inet));
    std::string peer = std::string(host) + ":" + std::to_string(g_inet_socket_address_get_port(inet));
    g_free(host);
    return peer;
  }

  static void release(Entry& e) {
    if (e.drain != nullptr) {
      g_source_destroy(e.drain);
      g_source_unref(e.drain);
      e.drain = nullptr;
    }
    if (e.taken != nullptr) {
      g_io_stream_close(e.taken, nullptr, nullptr);
      g_object_unref(e.taken);
      e.taken = nullptr;
    }
    if (e.connection != nullptr) {
      g_object_unref(e.connection);
      e.connection = nullptr;
    }
  }

  // Whether libsoup is done with a connection it still had.
  static bool finished(const Entry& e) {
    if (e.taken != nullptr) return false;  // ours until drained
    return g_io_stream_is_closed(G_IO_STREAM(e.connection)) || g_socket_is_closed(e.socket) ||
           G_OBJECT(e.connection)->ref_count == 1;
  }

  void prune() {
    const gint64 now = g_get_monotonic_time();
    for (auto it = entries.begin(); it != entries.end();) {
      Entry& e = **it;
      const bool late = e.deadline != 0 && now > e.deadline;
      if (finished(e) || (late && e.taken != nullptr)) {
        if (e.taken == nullptr) g_io_stream_close(G_IO_STREAM(e.connection), nullptr, nullptr);
        release(e);
        it = entries.erase(it);
        continue;
      }
      // Past its deadline with bytes waiting: the client sent them in time and the
      // program did not read them (it was paused, or busy). A request that has arrived is
      // read and answered, never cut off; the grace is given once, so a client that
      // trickles its request cannot keep the connection.
      if (late && !e.grace_given && g_socket_get_available_bytes(e.socket) > 0) {
        e.grace_given = true;
        e.deadline = now + kHeaderSeconds * kSecond;
        ++it;
        continue;
      }
      // Past its deadline: libsoup sees the end of the stream and lets it go.
      if (late) {
        g_socket_shutdown(e.socket, TRUE, TRUE, nullptr);
        e.deadline = 0;
      }
      ++it;
    }
  }

  // Makes room for a newcomer: closes the oldest connection that has not finished its
  // request headers, or whose request was refused and is being drained. Answers whether
  // there was one.
  bool evict_one() {
    for (auto& owned : entries) {
      Entry& e = *owned;
      if (e.checked && e.taken == nullptr) continue;
      // Closing (not only shutting down) the socket makes libsoup's reads fail at once,
      // so it lets the connection go; a refused one is ours and goes at its deadline.
      if (e.taken == nullptr) g_socket_close(e.socket, nullptr);
      e.deadline = 1;
      prune();
      return true;
    }
    return false;
  }

  static gboolean on_tick(gpointer self) {
    static_cast<Impl*>(self)->prune();
    return G_SOURCE_CONTINUE;
  }

  void start_accepting() {
    accepting = g_socket_create_source(listener, G_IO_IN, nullptr);
    g_source_set_callback(accepting, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(&Impl::on_incoming)),
                          this, nullptr);
    g_source_attach(accepting, nullptr);
  }

  static gboolean on_retry(gpointer self_pointer) {
    auto* self = static_cast<Impl*>(self_pointer);
    self->retry = 0;
    self->start_accepting();
    return G_SOURCE_REMOVE;
  }

  static gboolean on_incoming(GSocket*, GIOCondition, gpointer self_pointer) {
    auto* self = static_cast<Impl*>(self_pointer);
    self->prune();
    for (;;) {
      GError* error = nullptr;
      GSocket* socket = g_socket_accept(self->listener, nullptr, &error);
      if (socket == nullptr) {
        const bool drained = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK);
        g_clear_error(&error);
        if (drained) return G_SOURCE_CONTINUE;
        // Out of descriptors (or another passing failure): pause, then accept again.
        g_source_unref(self->accepting);
        self->accepting = nullptr;
        self->retry = g_timeout_add(kRetryAcceptMs, &Impl::on_retry, self);
        return G_SOURCE_REMOVE;
      }
      if (self->entries.size() >= kMaxConnections && !self->evict_one()) {
        g_socket_close(socket, nullptr);
        g_object_unref(socket);
        continue;
      }
      self->adopt(socket);
    }
  }

  void adopt(GSocket* socket) {
    auto owned = std::make_unique<Entry>();
    Entry* e = owned.get();
    e->connection = g_socket_connection_factory_create_connection(socket);
    e->socket = socket;
    g_object_unref(socket);  // the connection holds it
    e->deadline = g_get_monotonic_time() + kHeaderSeconds * kSecond;
    GSocketAddress* local = g_socket_get_local_address(e->socket, nullptr);
    GSocketAddress* remote = g_socket_get_remote_address(e->socket, nullptr);
    e->peer = peer_of(remote);
    // In the table before libsoup sees it: libsoup may read a request that has already
    // arrived, and refuse it, before accepting returns.
    entries.push_back(std::move(owned));
    GError* error = nullptr;
    const bool accepted = local != nullptr && remote != nullptr &&
                          soup_server_accept_iostream(server, G_IO_STREAM(e->connection), local, remote, &error);
    g_clear_error(&error);
    if (local != nullptr) g_object_unref(local);
    if (remote != nullptr) g_object_unref(remote);
    if (!accepted) {
      e->deadline = 1;
      if (e->taken == nullptr) g_socket_shutdown(e->socket, TRUE, TRUE, nullptr);
    }
  }

  static gboolean on_drain(GSocket* socket, GIOCondition, gpointer self_pointer) {
    auto* self = static_cast<Impl*>(self_pointer);
    Entry* e = self->find(socket);
    if (e == nullptr) return G_SOURCE_REMOVE;
    char buffer[16384];
    gssize n = g_socket_receive_with_blocking(socket, buffer, sizeof buffer, FALSE, nullptr, nullptr);
    if (n > 0) e->drained += static_cast<std::size_t>(n);
    if (n > 0 && e->drained < kDrainBytes) return G_SOURCE_CONTINUE;
    if (n < 0 && g_socket_condition_check(socket, G_IO_IN) == 0) return G_SOURCE_CONTINUE;
    // The client finished or sent too much: close now.
    e->deadline = 1;
    self->prune();
    return G_SOURCE_REMOVE;
  }
};

Connections::Connections(SoupServer* server) : impl_(std::make_unique<Impl>(server)) {}

Connections::~Connections() { stop(); }

std::expected<std::uint16_t, std::string> Connections::listen(std::uint16_t port) {
  GError* error = nullptr;
  auto failed = [&error]() {
    std::string reason = error != nullptr ? error->message : "bilinmeyen hata";
    g_clear_error(&error);
    return std::unexpected(reason);
  };
  GSocket* socket = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, &error);
  if (socket == nullptr) return failed();
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* address = g_inet_socket_address_new(loopback, port);
  g_object_unref(loopback);
  const bool bound = g_socket_bind(socket, address, TRUE, &error) && g_socket_listen(socket, &error);
  g_object_unref(address);
  if (!bound) {
    g_object_unref(socket);
    return failed();
  }
  g_socket_set_blocking(socket, FALSE);
  GSocketAddress* local = g_socket_get_local_address(socket, &error);
  if (local == nullptr) {
    g_object_unref(socket);
    return failed();
  }
  auto bound_port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(local));
  g_object_unref(local);
  impl_->listener = socket;
  impl_->start_accepting();
  impl_->ticker = g_timeout_add_seconds(1, &Impl::on_tick, impl_.get());
  return bound_port;
}

void Connections::stop() {
  if (impl_->accepting != nullptr) {
    g_source_destroy(impl_->accepting);
    g_source_unref(impl_->accepting);
    impl_->accepting = nullptr;
  }
  if (impl_->retry != 0) g_source_remove(impl_->retry);
  if (impl_->ticker != 0) g_source_remove(impl_->ticker);
  impl_->retry = impl_->ticker = 0;
  for (auto& e : impl_->entries) {
    if (e->taken == nullptr) g_socket_shutdown(e->socket, TRUE, TRUE, nullptr);
    Impl::release(*e);
  }
  impl_->entries.clear();
  if (impl_->listener != nullptr) {
    g_socket_close(impl_->listener, nullptr);
    g_object_unref(impl_->listener);
    impl_->listener = nullptr;
  }
}

void Connections::headers_read(SoupServerMessage* msg) {
  if (auto* e = impl_->find(msg)) {
    e->deadline = g_get_monotonic_time() + kBodySeconds * kSecond;
    e->checked = true;
  }
}

void Connections::request_read(SoupServerMessage* msg) {
  if (auto* e = impl_->find(msg)) e->deadline = 0;
}

void Connections::request_done(SoupServerMessage* msg) {
  if (auto* e = impl_->find(msg)) e->deadline = g_get_monotonic_time() + kIdleSeconds * kSecond;
}

void Connections::refuse(SoupServerMessage* msg, unsigned status, std::string_view body) {
  Impl::Entry* e = impl_->find(msg);
  GSocket* socket = e != nullptr ? e->socket : nullptr;
  // The status also tells libsoup that no handler is to run for this request.
  soup_server_message_set_status(msg, status, nullptr);
  GIOStream* taken = soup_server_message_steal_connection(msg);
  if (taken == nullptr || e == nullptr) {
    if (taken != nullptr) g_object_unref(taken);
    if (socket != nullptr) g_socket_shutdown(socket, TRUE, TRUE, nullptr);
    return;
  }
  std::string answer = "HTTP/1.1 " + std::to_string(status) + " " + soup_status_get_phrase(status) +
                       "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                       std::to_string(body.size()) +
                       "\r\nCache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\n"
                       "Connection: close\r\n\r\n" +
                       std::string(body);
  // A few hundred bytes: the socket's send buffer takes them at once.
  g_socket_send_with_blocking(socket, answer.data(), answer.size(), FALSE, nullptr, nullptr);
  g_socket_shutdown(socket, FALSE, TRUE, nullptr);
  e->taken = taken;
  e->deadline = g_get_monotonic_time() + kDrainTime;
  e->drain = g_socket_create_source(socket, G_IO_IN, nullptr);
  g_source_set_callback(e->drain, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(&Impl::on_drain)),
                        impl_.get(), nullptr);
  g_source_attach(e->drain, nullptr);
}


}  // namespace orvane::bridge
