// The page's updater calls through the real updater and a loopback feed: the guards, the
// progress events, and the service's threads ending with it.
#include "app/update/update_service.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "contract/declaration.h"
#include "updater/updater_fixture.h"

namespace orvane {
namespace {

using namespace updater_testing;

// The event loop of the test: work posted from any thread runs on the test's thread,
// inside `run_until`.
class TestLoop {
 public:
  UpdateService::Post poster() {
    return [this](std::function<void()> work) {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(work));
      posted_.notify_one();
    };
  }
  // Runs posted work until `done` holds.
  void run_until(const std::function<bool()>& done) {
    while (!done()) {
      std::function<void()> work;
      {
        std::unique_lock lock(mutex_);
        posted_.wait(lock, [&] { return !queue_.empty(); });
        work = std::move(queue_.front());
        queue_.pop_front();
      }
      work();
    }
  }
  // Runs what has been posted so far, without waiting for more.
  void drain() {
    while (true) {
      std::function<void()> work;
      {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return;
        work = std::move(queue_.front());
        queue_.pop_front();
      }
      work();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> queue_;
};

struct PageEvent {
  std::string name;
  Json payload;
};

class UpdateServiceTest : public UpdaterTest {
 protected:
  std::unique_ptr<UpdateService> service() {
    return std::make_unique<UpdateService>(make_updater(settings(endpoint())), loop_.poster(),
                                           [this](std::string_view name, const Json& payload) {
                                             expect_declared(name, payload);
                                             events_.push_back({std::string(name), payload});
                                           });
  }
  // Calls `call` with a reply that records its answer, and runs the loop until it comes.
  Answer answer_of(const std::function<void(const Reply&)>& call) {
    std::optional<Answer> answer;
    call([&](Answer a) { answer = std::move(a); });
    loop_.run_until([&] { return answer.has_value(); });
    return *answer;
  }

  // The page's listeners are typed from the declaration: an event it does not declare, or a
  // payload of another shape, would reach a listener that cannot read it.
  void expect_declared(std::string_view name, const Json& payload) {
    const Json* declared = declaration_.event(name);
    if (declared == nullptr) {
      ADD_FAILURE() << name << " is not declared in " << contract::kDeclarationFile;
    } else if (auto why = declaration_.mismatch(*declared, payload)) {
      ADD_FAILURE() << name << ": " << *why;
    }
  }

  TestLoop loop_;
  std::vector<PageEvent> events_;
  contract::Declaration declaration_ = contract::Declaration::load();
};

TEST_F(UpdateServiceTest, InstallsOnlyAFoundUpdateAndOnlyOnceAtATime) {
  auto updates = service();
  // Nothing found yet, and nothing offered by the feed: no install.
  server_.serve("/update.json", Canned{204, "", ""});
  Answer early = answer_of([&](const Reply& r) { updates->install(r); });
  EXPECT_FALSE(early.ok);
  EXPECT_EQ(early.value, "kurulacak bir güncelleme bulunmadı");
  Answer none = answer_of([&](const Reply& r) { updates->check(r); });
  ASSERT_TRUE(none.ok);
  EXPECT_TRUE(none.value.is_null());
  EXPECT_EQ(answer_of([&](const Reply& r) { updates->install(r); }).value, "kurulacak bir güncelleme bulunmadı");

  // Found: the page gets its version; the package is held back while installing.
  offer("0.2.0", sign("vendor"));
  Canned held{200, "application/gzip", read_file(dir_ / "package.gz")};
  held.held = true;
  server_.serve("/package.gz", held);
  Answer found = answer_of([&](const Reply& r) { updates->check(r); });
  ASSERT_TRUE(found.ok) << found.value;
  EXPECT_EQ(found.value["version"], "0.2.0");
  EXPECT_EQ(found.value["currentVersion"], "0.1.2");
  EXPECT_EQ(found.value["body"], "Yenilikler");

  std::optional<Answer> installed;
  updates->install([&](Answer a) { installed = std::move(a); });
  Answer second = answer_of([&](const Reply& r) { updates->install(r); });
  EXPECT_FALSE(second.ok);
  EXPECT_EQ(second.value, "güncelleme zaten kuruluyor");

  server_.wait_for("/package.gz");
  server_.release();
  loop_.run_until([&] { return installed.has_value(); });
  ASSERT_TRUE(installed->ok) << installed->value;
  EXPECT_EQ(read_file(target_), program_);

  // The page saw the start with the announced size, chunks adding up to it, then the end.
  std::uint64_t size = fs::file_size(dir_ / "package.gz");
  ASSERT_GE(events_.size(), 3u);
  EXPECT_EQ(events_.front().name, "updater:started");
  EXPECT_EQ(events_.front().payload["contentLength"], size);
  EXPECT_EQ(events_.back().name, "updater:finished");
  std::uint64_t received = 0;
  for (std::size_t i = 1; i + 1 < events_.size(); ++i) {
    EXPECT_EQ(events_[i].name, "updater:progress");
    received += events_[i].payload["chunkLength"].get<std::uint64_t>();
  }
  EXPECT_EQ(received, size);

  // After a finished install a new one may start (a failed one is retried the same way).
  server_.serve("/package.gz", Canned{503, "text/plain", "bakımda"});
  Answer retried = answer_of([&](const Reply& r) { updates->install(r); });
  EXPECT_FALSE(retried.ok);
  EXPECT_NE(retried.value.get<std::string>().find("503"), std::string::npos) << retried.value;
}

// Stopping the service while a download hangs cancels it and joins its thread: nothing
// is installed, no answer reaches a page that is going away, later calls are refused.
TEST_F(UpdateServiceTest, StopEndsTheWorkInProgress) {
  auto updates = service();
  offer("0.2.0", sign("vendor"));
  Canned held{200, "application/gzip", read_file(dir_ / "package.gz")};
  held.held = true;
  server_.serve("/package.gz", held);
  ASSERT_TRUE(answer_of([&](const Reply& r) { updates->check(r); }).ok);

  bool answered = false;
  updates->install([&](Answer) { answered = true; });
  server_.wait_for("/package.gz");
  updates->stop();
  loop_.drain();
  EXPECT_FALSE(answered);
  EXPECT_EQ(read_file(target_), "old program\n");
  EXPECT_TRUE(leftovers().empty());
  Answer later = answer_of([&](const Reply& r) { updates->check(r); });
  EXPECT_FALSE(later.ok);
  EXPECT_EQ(later.value, "güncelleme durduruldu");
  updates.reset();  // a second stop, from the destructor, is harmless
}

}  // namespace
}  // namespace orvane
