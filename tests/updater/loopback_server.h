// A small HTTP server on 127.0.0.1 for the updater's tests: it runs on its own thread and
// answers each path with a fixed response, recording the requests it saw.
#pragma once

#include <libsoup/soup.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvane::testing {

struct Canned {
  unsigned status = 200;
  std::string content_type = "application/json";
  std::string body;
  bool chunked = false;  // send without a Content-Length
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

 private:
  static void handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*,
                     gpointer self);
  void run();

  std::mutex mutex_;
  std::map<std::string, Canned> routes_;
  std::vector<SeenRequest> seen_;
  std::string base_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::thread thread_;
};

}  // namespace orvane::testing
