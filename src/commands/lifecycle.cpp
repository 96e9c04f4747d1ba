// The vault lifecycle: create and lock. With the unlocks (vault_access.cpp) these are the
// only commands that fill or empty the vault slot.
#include <system_error>

#include "commands/command_parts.h"
#include "vault/password_rule.h"
#include "vault/vault.h"

namespace orvane::commands {

namespace {

namespace fs = std::filesystem;


Result<Json> vault_create(AppState& state, const CommandServices& services,
                          const std::optional<SecretString>& password) {
  const fs::path db = database_path(state);
  std::error_code ec;
  if (fs::exists(db, ec)) return fail(AppError::vault_already_exists());
  const bool with_password = password && !password->empty();
  if (with_password) {
    if (auto acceptable = check_new_password(password->view()); !acceptable) return fail(acceptable.error());
  }

  auto generated = VaultKey::generate();
  if (!generated) return fail(generated.error());
  // The database is built under a temporary name and the key stored; only then does
  // the database take its name, in one rename. A create cut off anywhere before leaves
  // no vault (start-up removes the temporary file), one cut off after leaves a whole one.
  auto built = Vault::build(db, generated->key);
  if (!built) return fail(built.error());

  const KeyStore store = key_store(state, services);
  Status stored = with_password
                      ? store.store_with_password(generated->key, password->view())
                      : store.store_in_keychain(generated->key);
  if (!stored) {
    (void)store.clear();
    return fail(stored.error());  // `built` removes the temporary database
  }
  bool exists = false;
  if (auto placed = built->commit(db, files::Replace::Never, &exists); !placed) {
    // Another vault took the name meanwhile (a restore): its key file is not ours to keep
    // or clear, so only the error is returned.
    return fail(exists ? AppError::vault_already_exists() : placed.error());
  }
  auto opened = Vault::open(db, generated->key);
  if (!opened) return fail(opened.error());
  std::shared_ptr<Vault> vault = std::move(*opened);

  {
    auto guard = state.lock(kLockPoisoned);
    guard.place(std::move(vault));
  }
  Json words = Json::array();
  for (std::string& word : generated->phrase.words()) words.push_back(std::move(word));
  Json created_json = Json::object();
  created_json["recoveryPhrase"] = std::move(words);
  return created_json;
}

Result<Json> vault_lock(AppState& state) {
  std::shared_ptr<Vault> released;
  {
    auto guard = state.lock(kLockPoisoned);
    released = guard.take();
  }
  return null_json();  // `released` closes the database here, outside the lock
}

}  // namespace

void register_lifecycle(Dispatcher& dispatcher, CommandServices& services) {
  CommandServices* s = &services;
  dispatcher.add(Command::sync("vault_create", [s](Args& args) -> SyncRun {
    std::optional<SecretString> password = optional_secret_text(args, "password");
    return [s, password = std::move(password)](AppState& state) {
      return vault_create(state, *s, password);
    };
  }));
  dispatcher.add(Command::sync("vault_lock", [](Args&) -> SyncRun {
    return [](AppState& state) { return vault_lock(state); };
  }));
}

}  // namespace orvane::commands
