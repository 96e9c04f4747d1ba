// AppState: the per-process state every command receives.
//
// It holds the data directory (fixed after start-up) and one slot for the open Vault,
// guarded by the program's only lock. The vault counts as unlocked exactly when the slot
// holds a Vault; emptying the slot releases the Vault and so closes its database. Things
// the commands keep only while the vault is open (the document jobs with their files and
// texts) are companions of the slot: they are dropped whenever it is emptied or refilled,
// so nothing of them is left to a later unlock.
//
// The lock is never expected to be found damaged. A command that is interrupted by an
// internal fault (an exception leaving the scope that holds the lock) marks it damaged,
// and every later attempt to take it ends the program with a fatal message.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

#include "core/app_error.h"

namespace orvane {

class Vault;

// The fatal messages for a damaged lock: the data commands and `with_vault` use the
// first, the lifecycle commands the second.
inline constexpr std::string_view kVaultLockPoisoned = "kasa kilidi zehirlenmiş";
inline constexpr std::string_view kLockPoisoned = "kilit";

// Ends the process with a fatal internal error (message on standard error, status 101).
[[noreturn]] void fatal_error(std::string_view message);

class AppState {
 public:
  explicit AppState(std::filesystem::path data_dir);
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  const std::filesystem::path& data_dir() const { return data_dir_; }

  // Exclusive access to the vault slot while the guard lives.
  class Guard {
   public:
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard();

    // The open vault, or null when the vault is locked.
    Vault* vault() const { return state_->vault_.get(); }
    // Stores a newly opened vault; a vault already in the slot is released first.
    void place(std::shared_ptr<Vault> vault);
    // Empties the slot and hands back what was in it; the companions are dropped.
    std::shared_ptr<Vault> take();
    // The open vault's companion of type T, made on first use; null when the vault is
    // locked. Dropped (its destructor runs under the lock) when the slot changes.
    template <class T>
    std::shared_ptr<T> companion() {
      if (vault() == nullptr) return nullptr;
      std::shared_ptr<void>& slot = state_->companions_[std::type_index(typeid(T))];
      if (!slot) slot = std::make_shared<T>();
      return std::static_pointer_cast<T>(slot);
    }
    // The companion of type T when one was made, without making one.
    template <class T>
    std::shared_ptr<T> existing_companion() const {
      auto found = state_->companions_.find(std::type_index(typeid(T)));
      return found == state_->companions_.end() ? nullptr : std::static_pointer_cast<T>(found->second);
    }

   private:
    friend class AppState;
    Guard(AppState* state, std::string_view fatal_message);
    AppState* state_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_at_entry_;
  };

  // Takes the lock. If it was found damaged, ends the program with `fatal_message`.
  Guard lock(std::string_view fatal_message);

  // Runs `operation` on the open vault under the lock; VaultLocked when none is open.
  // `operation` takes a Vault& and returns a Result<T>.
  template <class Operation>
  auto with_vault(Operation&& operation) -> decltype(operation(std::declval<Vault&>())) {
    Guard guard = lock(kVaultLockPoisoned);
    if (guard.vault() == nullptr) return fail(AppError::vault_locked());
    return std::forward<Operation>(operation)(*guard.vault());
  }

 private:
  std::filesystem::path data_dir_;
  std::mutex mutex_;
  bool damaged_ = false;
  std::shared_ptr<Vault> vault_;
  std::map<std::type_index, std::shared_ptr<void>> companions_;
};

// Resolves the per-user data directory: the path, or the platform's reason for failing.
using DataDirResolver = std::function<std::expected<std::filesystem::path, std::string>()>;

// Resolves the data directory, creates it with any missing parents, and returns a state
// with no vault open. Failures are Io: "veri klasörü bulunamadı: <reason>" when the
// directory cannot be resolved, the system's message when it cannot be created.
Result<std::unique_ptr<AppState>> init_state(const DataDirResolver& resolve);

}  // namespace orvane
