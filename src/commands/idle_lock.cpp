#include "commands/idle_lock.h"

#include <memory>

#include "vault/vault.h"

namespace orvane::commands {

IdleLock::IdleLock(Clock clock) : clock_(std::move(clock)), last_command_(clock_()) {}

void IdleLock::before_command(AppState& state) {
  const auto now = clock_();
  std::chrono::steady_clock::time_point last;
  {
    std::lock_guard lock(mutex_);
    last = last_command_;
    last_command_ = now;
  }
  const auto idle = now - last;
  // The shortest setting is a minute: most commands come sooner and cost nothing here.
  if (idle < std::chrono::minutes(1)) return;
  std::shared_ptr<Vault> released;
  {
    auto guard = state.lock(kVaultLockPoisoned);
    Vault* vault = guard.vault();
    if (vault == nullptr) return;
    auto minutes = vault->auto_lock_minutes();
    if (!minutes || *minutes == 0 || idle < std::chrono::minutes(*minutes)) return;
    released = guard.take();
  }
  // `released` closes the database here, outside the lock.
}

}  // namespace orvane::commands
