// A real vault in a temporary directory behind the command dispatcher, for benchmarks that
// measure commands as the page calls them. The keychain item is one of its own, so the
// program's real item is never touched; the directory goes with the object.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "commands/commands.h"
#include "core/app_state.h"
#include "core/dispatcher.h"
#include "core/json.h"
#include "platform/linux/dialogs/dialogs.h"

namespace orvane::bench {

// The command's answer; a failure ends the benchmark with the error on standard error.
Json call(Dispatcher& dispatcher, const std::string& name, const Json& args);

struct BenchVault {
  // Creates the vault (with a master password) in a fresh temporary directory whose name
  // begins with `name`.
  explicit BenchVault(std::string_view name);
  BenchVault(const BenchVault&) = delete;
  BenchVault& operator=(const BenchVault&) = delete;
  ~BenchVault();

  std::filesystem::path root;
  dialogs::NoFileDialogs panels;
  CommandServices services;
  std::unique_ptr<AppState> state;
  Dispatcher dispatcher;
};

}  // namespace orvane::bench
