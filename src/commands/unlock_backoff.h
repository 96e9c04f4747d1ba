// The pause after repeated wrong unlocks. It does not stop an offline attack on the key
// file (that file is private to the user); it stops someone at the keyboard from trying
// passwords quickly. The pause lives in the process: a restart clears it.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace orvane::commands {

class UnlockBackoff {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  // Failures in a row before the first pause, the first pause and the longest.
  static constexpr int kFreeAttempts = 5;
  static constexpr std::chrono::seconds kFirstPause{1};
  static constexpr std::chrono::seconds kLongestPause{30};

  // Whole seconds (rounded up) until the next attempt is allowed; 0 when it is now.
  std::uint32_t wait_seconds(TimePoint now) const;
  // A wrong password or phrase. From the fifth in a row on, the next attempt waits 1 s,
  // then 2, 4, 8, 16 and 30 s at most.
  void failed(TimePoint now);
  // An unlock that opened the vault.
  void succeeded();

 private:
  mutable std::mutex mutex_;
  int failures_ = 0;
  TimePoint not_before_{};
};

}  // namespace orvane::commands
