#include "core/app_state.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <system_error>

namespace orvane {

void fatal_error(std::string_view message) {
  std::fprintf(stderr, "orvane: ölümcül iç hata: %.*s\n", static_cast<int>(message.size()),
               message.data());
  std::fflush(stderr);
  std::_Exit(101);
}

AppState::AppState(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}

AppState::Guard::Guard(AppState* state, std::string_view fatal_message)
    : state_(state), lock_(state->mutex_), exceptions_at_entry_(std::uncaught_exceptions()) {
  if (state_->damaged_) fatal_error(fatal_message);
}

AppState::Guard::~Guard() {
  // Leaving the scope because an exception is unwinding it: the command was cut off
  // while it held the lock, so whatever it was changing may be half-done.
  if (std::uncaught_exceptions() > exceptions_at_entry_) state_->damaged_ = true;
}

void AppState::Guard::place(std::shared_ptr<Vault> vault) {
  state_->companions_.clear();
  state_->vault_.reset();
  state_->vault_ = std::move(vault);
}

std::shared_ptr<Vault> AppState::Guard::take() {
  state_->companions_.clear();
  return std::exchange(state_->vault_, nullptr);
}

AppState::Guard AppState::lock(std::string_view fatal_message) { return Guard(this, fatal_message); }

Result<std::unique_ptr<AppState>> init_state(const DataDirResolver& resolve) {
  auto dir = resolve();
  if (!dir) return fail(AppError::io("veri klasörü bulunamadı: " + dir.error()));
  std::error_code ec;
  std::filesystem::create_directories(*dir, ec);
  if (ec) return fail(AppError::from_filesystem(ec));
  // create_directories reports success when the path exists as something else.
  if (!std::filesystem::is_directory(*dir, ec)) {
    return fail(AppError::from_filesystem(std::make_error_code(std::errc::not_a_directory)));
  }
  return std::make_unique<AppState>(std::move(*dir));
}

}  // namespace orvane
