/*
 * Runs the blocking updater calls on worker threads and brings their results back through
 * `on_loop`, so `found_` and `installing_` change only on the loop thread and need no lock.
 * `install` depends on an earlier `check` having filled `found_`.
 */
#include "app/update/update_service.h"

#include <utility>

namespace orvane {

namespace {

constexpr std::string_view kStopped = "güncelleme durduruldu";

Json update_json(const Update& update) {
  auto text_or_null = [](const std::string& s) { return s.empty() ? Json(nullptr) : Json(s); };
  return Json{{"version", update.version},
              {"currentVersion", update.current_version},
              {"date", text_or_null(update.date)},
              {"body", text_or_null(update.notes)}};
}

}  // namespace

UpdateService::UpdateService(std::shared_ptr<Updater> updater, Post post, Emit emit)
    : updater_(std::move(updater)), post_(std::move(post)), emit_(std::move(emit)) {}

UpdateService::~UpdateService() { stop(); }

// The flag is cleared before the join, so work posted by the ending threads is dropped. Calling
// this again finds no threads left to join.
void UpdateService::stop() {
  *running_ = false;
  updater_->cancel();
  for (auto& worker : workers_) worker.thread.join();
  workers_.clear();
}

void UpdateService::start(std::function<void()> work) {
  // Only threads that have set `done` are joined here. A std::thread destroyed while still
  // joinable would terminate the program, hence the join before the erase.
  std::erase_if(workers_, [](Worker& worker) {
    if (!*worker.done) return false;
    worker.thread.join();
    return true;
  });
  auto done = std::make_shared<std::atomic<bool>>(false);
  workers_.push_back({std::thread([work = std::move(work), done] {
                        work();
                        *done = true;
                      }),
                      done});
}

void UpdateService::on_loop(std::function<void()> work) {
  // The closure shares ownership of the flag, so it can read it even after the service is
  // destroyed; `work`, which uses `this`, is then skipped.
  post_([running = running_, work = std::move(work)] {
    if (*running) work();
  });
}

void UpdateService::check(const Reply& reply) {
  if (!*running_) return reply(Answer::error(std::string(kStopped)));
  start([this, updater = updater_, reply] {
    auto found = updater->check();
    on_loop([this, found = std::move(found), reply] {
      // An error means the check failed, an empty optional that there is no update, answered with
      // null. Both leave an earlier `found_` in place.
      if (!found) return reply(Answer::error(found.error()));
      if (!found->has_value()) return reply(Answer::success(nullptr));
      found_ = **found;
      reply(Answer::success(update_json(**found)));
    });
  });
}

void UpdateService::install(const Reply& reply) {
  if (!*running_) return reply(Answer::error(std::string(kStopped)));
  if (!found_) return reply(Answer::error("kurulacak bir güncelleme bulunmadı"));
  if (installing_) return reply(Answer::error("güncelleme zaten kuruluyor"));
  // Set before the thread starts and cleared on the loop, so a second request in between is
  // refused. The thread gets its own copy of the update, which a later `check` cannot change.
  installing_ = true;
  start([this, updater = updater_, update = *found_, reply] {
    DownloadEvents events;
    events.started = [this](std::optional<std::uint64_t> length) {
      on_loop([this, length] {
        emit_("updater:started", {{"contentLength", length ? Json(*length) : Json(nullptr)}});
      });
    };
    events.progress = [this](std::size_t chunk) {
      on_loop([this, chunk] { emit_("updater:progress", {{"chunkLength", chunk}}); });
    };
    events.finished = [this] { on_loop([this] { emit_("updater:finished", Json::object()); }); };
    auto installed = updater->download_and_install(update, events);
    on_loop([this, installed, reply] {
      installing_ = false;
      if (!installed) return reply(Answer::error(installed.error()));
      reply(Answer::success(nullptr));
    });
  });
}

}  // namespace orvane
