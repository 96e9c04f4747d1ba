/*
 * Builds a throwaway vault and drives it through the command dispatcher. The constructor's order
 * matters: directory, state over it, commands registered, state attached, and only then
 * vault_create, which needs them all.
 */
#include "bench_vault.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/linux/secret/secret_service_store.h"

namespace orvane::bench {

namespace fs = std::filesystem;

Json call(Dispatcher& dispatcher, const std::string& name, const Json& args) {
  std::optional<Answer> answer;
  dispatcher.dispatch(name, args, [&](Answer a) { answer = std::move(a); });
  // The answer is tested as soon as dispatch returns, so a reply that came later would count as
  // none.
  if (!answer || !answer->ok) {
    std::fprintf(stderr, "%s failed: %s\n", name.c_str(), answer ? answer->value.dump().c_str() : "no answer");
    std::exit(1);
  }
  return std::move(answer->value);
}

BenchVault::BenchVault(std::string_view name)
    : root(fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()))),
      services{make_secret_service_store(), panels, KeychainEntry{"com.orvane.kasa.bench", "vault-key"}} {
  // Process ids are reused, so a directory left by an earlier run may already have this name.
  fs::remove_all(root);
  fs::create_directories(root);
  state = std::make_unique<AppState>(root);
  register_commands(dispatcher, services);
  dispatcher.set_state(state.get());
  call(dispatcher, "vault_create", {{"password", "ölçüm parolası"}});
}

BenchVault::~BenchVault() {
  {
    // The inner block releases the lock before the directory is removed.
    auto guard = state->lock(kLockPoisoned);
    guard.take();
  }
  fs::remove_all(root);
}

}  // namespace orvane::bench
