// The core's own idle lock, a backstop behind the page's: the page's timers can be
// throttled (a hidden or minimised window, suspend and resume) and never fire. Before
// every command, if the vault's auto-lock minutes have passed since the previous command,
// the vault is locked first; the command then finds it locked and the page shows the
// unlock screen.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>

#include "core/app_state.h"

namespace orvane::commands {

class IdleLock {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  explicit IdleLock(Clock clock);

  // Locks the vault when it has been idle too long, then counts this command as
  // activity.
  void before_command(AppState& state);

 private:
  Clock clock_;
  std::mutex mutex_;
  std::chrono::steady_clock::time_point last_command_;
};

}  // namespace orvane::commands
