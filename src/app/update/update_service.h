// The updater as the page uses it: `updater:check` finds an update and keeps it,
// `updater:download_and_install` installs the kept one and reports the download's
// progress as page events (`updater:started` with `contentLength`, `updater:progress`
// with `chunkLength`, `updater:finished`).
//
// The updater blocks on the network, so each call runs on a thread of its own; answers
// and events are handed to `post`, which runs them on the event-loop thread where every
// member function is called. The service owns those threads: `stop` (also run by the
// destructor) cancels the updater's work in progress and joins them, so none outlives
// the shell that holds the service.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "core/dispatcher.h"
#include "core/json.h"
#include "platform/updater.h"

namespace orvane {

class UpdateService {
 public:
  // Runs work on the event-loop thread; callable from any thread.
  using Post = std::function<void(std::function<void()>)>;
  // Sends an event to the page.
  using Emit = std::function<void(std::string_view name, const Json& payload)>;

  UpdateService(std::shared_ptr<Updater> updater, Post post, Emit emit);
  ~UpdateService();
  UpdateService(const UpdateService&) = delete;
  UpdateService& operator=(const UpdateService&) = delete;

  void check(const Reply& reply);
  void install(const Reply& reply);

  // Cancels the updater's work, waits for its threads and refuses later calls. Answers
  // and events still on their way to the loop are dropped: the page is going away.
  void stop();

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  // Starts `work` on a thread of its own, after joining the threads that have ended.
  void start(std::function<void()> work);
  // Posts `work` to the loop, where it runs only while the service still runs.
  void on_loop(std::function<void()> work);

  std::shared_ptr<Updater> updater_;
  Post post_;
  Emit emit_;
  std::optional<Update> found_;
  bool installing_ = false;
  // Whether the service still runs; read and cleared on the loop thread only.
  std::shared_ptr<bool> running_ = std::make_shared<bool>(true);
  std::vector<Worker> workers_;
};

}  // namespace orvane
