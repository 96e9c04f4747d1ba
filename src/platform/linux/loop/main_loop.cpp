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

Threads worker_then_loop(Worker& worker) {
  return Threads{[&worker](std::function<void()> job) { worker.post(std::move(job)); }, &post};
}

}  // namespace orvane::loop
