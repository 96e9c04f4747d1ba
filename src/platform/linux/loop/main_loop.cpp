/*
 * Queues callbacks on the default GLib main context and pairs that queue with a worker, so jobs
 * run there and answers come back to the loop.
 */
#include "platform/linux/loop/main_loop.h"

#include <glib.h>

namespace orvane::loop {

void post(std::function<void()> work) {
  auto* heap = new std::function<void()>(std::move(work));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void scrub_stack_when_idle() {
  // One pending scrub is enough however many calls came in meanwhile.
  static bool pending = false;
  if (pending) return;
  pending = true;
  // Low priority lets work queued by `post` at default priority run first.
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer) -> gboolean {
        pending = false;
        scrub_stack();
        return G_SOURCE_REMOVE;
      },
      nullptr, nullptr);
}

// The worker is held by reference and must outlive the returned Threads.
Threads worker_then_loop(Worker& worker) {
  return Threads{[&worker](std::function<void()> job) { worker.post(std::move(job)); }, &post};
}

}  // namespace orvane::loop
