/*
 * Runs a libsoup server with its own GLib context and loop on a background thread, while the
 * test's thread sets routes and reads back what arrived. The constructor returns only once the
 * port is known, and the destructor ends the loop before freeing it. Requests land in handle(),
 * which records them and answers from routes_, or parks the answer in held_ until it is resumed.
 * mutex_ guards routes_, seen_ and held_ between the threads.
 */
#include "updater/loopback_server.h"

#include <algorithm>
#include <condition_variable>
#include <stdexcept>

namespace orvane::testing {

LoopbackServer::LoopbackServer() {
  context_ = g_main_context_new();
  loop_ = g_main_loop_new(context_, FALSE);
  std::mutex ready_mutex;
  std::condition_variable ready;
  bool started = false;
  thread_ = std::thread([&] {
    // libsoup attaches its sources to the thread's default context, so this must come before
    // listening, or loop_ would not serve the sockets.
    g_main_context_push_thread_default(context_);
    SoupServer* server = soup_server_new(nullptr, nullptr);
    soup_server_add_handler(server, nullptr, &LoopbackServer::handle, this, nullptr);
    GError* error = nullptr;
    // Port 0 lets the system pick a free port, which is why base_ is built from the URI read back.
    if (soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
      GSList* uris = soup_server_get_uris(server);
      auto* uri = static_cast<GUri*>(uris->data);
      base_ = "http://127.0.0.1:" + std::to_string(g_uri_get_port(uri));
      g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    } else {
      g_error_free(error);
    }
    {
      std::lock_guard lock(ready_mutex);
      started = true;
    }
    ready.notify_one();
    if (!base_.empty()) g_main_loop_run(loop_);
    resume_held();
    soup_server_disconnect(server);
    g_object_unref(server);
    g_main_context_pop_thread_default(context_);
  });
  std::unique_lock lock(ready_mutex);
  ready.wait(lock, [&] { return started; });
  if (base_.empty()) throw std::runtime_error("loopback server did not start");
}

LoopbackServer::~LoopbackServer() {
  g_main_context_invoke(
      context_, [](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      loop_);
  // The thread uses loop_ and context_ up to its last statement, so both are released only after
  // the join.
  thread_.join();
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

void LoopbackServer::serve(const std::string& path, Canned response) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(response);
}

std::vector<SeenRequest> LoopbackServer::seen() {
  std::lock_guard lock(mutex_);
  return seen_;
}

// seen_ is never cleared, so a request that came before the call satisfies it at once, as does an
// earlier one for the same path. The query counts as part of the path here.
void LoopbackServer::wait_for(const std::string& path) {
  std::unique_lock lock(mutex_);
  arrived_.wait(lock, [&] {
    return std::any_of(seen_.begin(), seen_.end(), [&](const SeenRequest& r) { return r.path == path; });
  });
}

void LoopbackServer::handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                            gpointer self_pointer) {
  auto* self = static_cast<LoopbackServer*>(self_pointer);
  const char* accept =
      soup_message_headers_get_one(soup_server_message_get_request_headers(msg), "Accept");
  GUri* uri = soup_server_message_get_uri(msg);
  std::string full = path;
  if (const char* query = g_uri_get_query(uri)) full += std::string("?") + query;

  // Held to the end of the handler: a test woken by wait_for() gets the mutex only after a held
  // message is in held_, so a release() that follows finds it.
  std::lock_guard lock(self->mutex_);
  self->seen_.push_back({full, accept != nullptr ? accept : ""});
  self->arrived_.notify_all();
  // Routes ignore the query: "/a?x=1" is recorded in full but answered by the route "/a".
  auto it = self->routes_.find(path);
  if (it == self->routes_.end()) {
    soup_server_message_set_status(msg, SOUP_STATUS_NOT_FOUND, nullptr);
    return;
  }
  const Canned& canned = it->second;
  // Written as raw bytes on the stolen connection, so the header can promise more than follows:
  // with a body of 1000 bytes and a cut of 400, it announces 1000 and 400 are sent. The canned
  // status and `held` play no part here.
  if (canned.cut_after) {
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: " + canned.content_type +
                       "\r\nContent-Length: " + std::to_string(canned.body.size()) +
                       "\r\nConnection: close\r\n\r\n";
    std::string sent = head + canned.body.substr(0, *canned.cut_after);
    GIOStream* connection = soup_server_message_steal_connection(msg);
    GOutputStream* out = g_io_stream_get_output_stream(connection);
    g_output_stream_write_all(out, sent.data(), sent.size(), nullptr, nullptr, nullptr);
    g_io_stream_close(connection, nullptr, nullptr);
    g_object_unref(connection);
    return;
  }
  soup_server_message_set_status(msg, canned.status, nullptr);
  if (canned.status == SOUP_STATUS_NO_CONTENT) return;
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
  soup_message_headers_set_content_type(headers, canned.content_type.c_str(), nullptr);
  if (canned.chunked) {
    soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
  } else {
    soup_message_headers_set_content_length(headers, static_cast<goffset>(canned.body.size()));
  }
  SoupMessageBody* body = soup_server_message_get_response_body(msg);
  soup_message_body_append(body, SOUP_MEMORY_COPY, canned.body.data(), canned.body.size());
  soup_message_body_complete(body);
  if (canned.held) {
    soup_server_message_pause(msg);
    self->held_.push_back(static_cast<SoupServerMessage*>(g_object_ref(msg)));
  }
}

void LoopbackServer::release() {
  // The messages belong to the server's thread; they are resumed there.
  g_main_context_invoke(
      context_,
      [](gpointer self_pointer) -> gboolean {
        static_cast<LoopbackServer*>(self_pointer)->resume_held();
        return G_SOURCE_REMOVE;
      },
      this);
}

// Also runs once the loop has ended, to drop the references that handle() took on paused messages.
// Clearing the list keeps a later call from resuming a message twice.
void LoopbackServer::resume_held() {
  std::lock_guard lock(mutex_);
  for (SoupServerMessage* msg : held_) {
    soup_server_message_unpause(msg);
    g_object_unref(msg);
  }
  held_.clear();
}

}  // namespace orvane::testing
