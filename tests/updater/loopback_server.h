// A small HTTP server on 127.0.0.1 for the updater's tests: it runs on its own thread and
// answers each path with a fixed response, recording the requests it saw.
#pragma once

#include <libsoup/soup.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvane::testing {

struct Canned {
  unsigned status = 200;
  std::string content_type = "application/json";
  std::string body;
  bool chunked = false;  // send without a Content-Length
  // Announce the whole body's length, send only this many bytes of it and close the
  // connection: a download cut off part-way.
  std::optional<std::size_t> cut_after;
  // Keep the answer back until `release()`: a download still in progress.
  bool held = false;
};

struct SeenRequest {
  std::string path;  // with its query, if any
  std::string accept;
};

class LoopbackServer {
 public:
  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // "http://127.0.0.1:PORT"
  std::string base() const { return base_; }
  void serve(const std::string& path, Canned response);
  std::vector<SeenRequest> seen();
  // Waits until a request for `path` has arrived.
  void wait_for(const std::string& path);
  // Sends the answers held back so far.
  void release();

 private:
  static void handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                     gpointer self);
  void resume_held();

  std::mutex mutex_;
  std::condition_variable arrived_;
  std::map<std::string, Canned> routes_;
  std::vector<SeenRequest> seen_;
  std::vector<SoupServerMessage*> held_;
  std::string base_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::thread thread_;
};

}  // namespace orvane::testing
