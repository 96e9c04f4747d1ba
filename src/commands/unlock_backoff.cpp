/*
 * Counts wrong unlocks in a row and sets the time before which wait_seconds reports a pause; a
 * mutex guards both.
 */
#include "commands/unlock_backoff.h"

#include <algorithm>

namespace orvane::commands {

std::uint32_t UnlockBackoff::wait_seconds(TimePoint now) const {
  std::lock_guard lock(mutex_);
  if (now >= not_before_) return 0;
  const auto left = std::chrono::ceil<std::chrono::seconds>(not_before_ - now);
  return static_cast<std::uint32_t>(left.count());
}

void UnlockBackoff::failed(TimePoint now) {
  std::lock_guard lock(mutex_);
  ++failures_;
  if (failures_ < kFreeAttempts) return;
  // The fifth failure gives 0 doublings and 1 s; the tenth gives 5, so 32 s cut to 30.
  const int doublings = std::min(failures_ - kFreeAttempts, 5);
  const auto pause = std::min<std::chrono::seconds>(kFirstPause * (1 << doublings), kLongestPause);
  not_before_ = now + pause;
}

void UnlockBackoff::succeeded() {
  std::lock_guard lock(mutex_);
  failures_ = 0;
  not_before_ = {};
}

}  // namespace orvane::commands
