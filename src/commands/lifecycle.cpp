// The vault lifecycle: create, the new vault's phrase until it is confirmed, and lock. With the unlocks (vault_access.cpp) these are the
// only commands that fill or empty the vault slot.
#include <system_error>

#include "commands/command_parts.h"
#include "vault/password_rule.h"
#include "vault/vault.h"

namespace orvane::commands {

namespace {

namespace fs = std::filesystem;


// `{"recoveryPhrase": [12 words]}`.
Json phrase_json(const RecoveryPhrase& phrase) {
  Json words = Json::array();
  for (std::string& word : phrase.words()) words.push_back(std::move(word));
  Json out = Json::object();
  out["recoveryPhrase"] = std::move(words);
  return out;
}

Result<Json> vault_create(AppState& state, const CommandServices& services,
                          const std::optional<SecretString>& password) {
  const fs::path db = database_path(state);
  std::error_code ec;
  if (fs::exists(db, ec) && !restore_unverified(state)) return fail(AppError::vault_already_exists());
  const bool with_password = password && !password->empty();
  if (with_password) {
    if (auto acceptable = check_new_password(password->view()); !acceptable) return fail(acceptable.error());
  }

  auto generated = VaultKey::generate();
  if (!generated) return fail(generated.error());
  // A restore that nothing has proved (no phrase ever opened it) gives way to the new vault.
  if (restore_unverified(state)) {
    if (auto discarded = discard_unverified_restore(state); !discarded) return fail(discarded.error());
  }
  // The database is built under a temporary name and the key stored; only then does
  // the database take its name, in one rename. A create cut off anywhere before leaves
  // no vault (start-up removes the temporary file), one cut off after leaves a whole one.
  // The phrase waits inside the vault until the user confirms it: a create cut off after
  // this point shows it again at the next unlock.
  const RecoveryPhrase& phrase = generated->phrase;
  auto built = Vault::build(db, generated->key, [&](Vault& v) { return v.keep_pending_phrase(phrase); });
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
  remember_storage_mode(*vault, with_password ? StorageMode::Password : StorageMode::Keychain);

  {
    auto guard = state.lock(kLockPoisoned);
    guard.place(std::move(vault));
  }
  return phrase_json(generated->phrase);
}

// The phrase of a vault whose owner has not confirmed it yet, or null.
Result<Json> pending_recovery_phrase(Vault& vault) {
  auto pending = vault.pending_phrase();
  if (!pending) return fail(pending.error());
  if (!*pending) return null_json();
  return phrase_json(**pending);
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
  dispatcher.add(Command::sync("vault_pending_recovery_phrase", [](Args&) -> SyncRun {
    return [](AppState& state) { return state.with_vault(pending_recovery_phrase); };
  }));
  dispatcher.add(Command::sync("vault_confirm_recovery_phrase", [](Args&) -> SyncRun {
    return [](AppState& state) { return on_vault(state, [](Vault& v) { return v.forget_pending_phrase(); }); };
  }));
  dispatcher.add(Command::sync("vault_lock", [](Args&) -> SyncRun {
    return [](AppState& state) { return vault_lock(state); };
  }));
}

}  // namespace orvane::commands
