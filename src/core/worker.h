// Worker: one background thread that runs jobs one at a time, in the order they were
// posted. The commands that touch the vault or run the masker go through it, so the
// event loop stays free while they run and their answers keep the order of the calls.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace orvane {

class Worker {
 public:
  Worker();
  // Stops as `stop` does.
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Safe from any thread. Jobs posted after `stop` are dropped.
  void post(std::function<void()> job);
  // Lets the job in hand finish, drops the jobs still waiting and joins the thread.
  void stop();

 private:
  void loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace orvane
