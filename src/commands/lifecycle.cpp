// The vault lifecycle: status, create, the three unlocks and lock. These are the only
// commands that fill or empty the vault slot.
#include <system_error>

#include "commands/command_parts.h"
#include "commands/diagnostics.h"
#include "vault/vault.h"

namespace orvane::commands {

namespace {

namespace fs = std::filesystem;


Result<Json> vault_status(AppState& state, const CommandServices& services) {
  const fs::path db = database_path(state);
  std::error_code ec;
  const bool exists = fs::exists(db, ec);

  auto guard = state.lock(kLockPoisoned);
  const bool unlocked = guard.vault() != nullptr;
  auto mode = key_store(state, services).mode();
  if (!mode) return fail(mode.error());

  Json status = Json::object();
  status["exists"] = exists;
  status["unlocked"] = unlocked;
  status["mode"] = *mode ? Json(std::string(to_string(**mode))) : Json(nullptr);
  status["path"] = lossy_utf8(db.string());
  return status;
}

Result<Json> vault_create(AppState& state, const CommandServices& services,
                          const std::optional<SecretString>& password) {
  const fs::path db = database_path(state);
  std::error_code ec;
  if (fs::exists(db, ec)) return fail(AppError::vault_already_exists());

  auto generated = VaultKey::generate();
  if (!generated) return fail(generated.error());
  auto created = Vault::create(db, generated->key);
  if (!created) return fail(created.error());
  std::shared_ptr<Vault> vault = std::move(*created);

  const KeyStore store = key_store(state, services);
  Status stored = password && !password->empty()
                      ? store.store_with_password(generated->key, password->view())
                      : store.store_in_keychain(generated->key);
  if (!stored) {
    vault.reset();  // closes the connection (and its write-ahead log) before the file goes
    fs::remove(db, ec);
    (void)store.clear();
    return fail(stored.error());
  }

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

// Opens the database with the key outside the lock, then places it in the slot.
Status open_with(AppState& state, const VaultKey& key) {
  auto opened = Vault::open(database_path(state), key);
  if (!opened) return fail(opened.error());
  std::shared_ptr<Vault> vault = std::move(*opened);
  auto guard = state.lock(kLockPoisoned);
  guard.place(std::move(vault));
  return {};
}

Result<Json> vault_unlock(AppState& state, const CommandServices& services) {
  auto key = key_store(state, services).load_from_keychain();
  if (!key) return fail(key.error());
  if (auto opened = open_with(state, *key); !opened) return fail(opened.error());
  return null_json();
}

Result<Json> vault_unlock_with_password(AppState& state, const CommandServices& services,
                                        const SecretString& password) {
  auto key = key_store(state, services).load_with_password(password.view());
  if (!key) return fail(key.error());
  if (auto opened = open_with(state, *key); !opened) return fail(opened.error());
  return null_json();
}

Result<Json> vault_unlock_with_recovery_phrase(AppState& state, const CommandServices& services,
                                               const SecretString& phrase) {
  auto key = VaultKey::from_recovery_phrase(phrase.view());
  if (!key) return fail(key.error());
  if (auto opened = open_with(state, *key); !opened) return fail(opened.error());

  const KeyStore store = key_store(state, services);
  bool keychain_differs = true;
  if (auto stored = store.load_from_keychain()) {
    const SecretString stored_hex = stored->to_hex();
    const SecretString phrase_hex = key->to_hex();
    keychain_differs = stored_hex.view() != phrase_hex.view();
  }

  auto mode = store.mode();
  if (!mode) return fail(mode.error());
  // A vault without a key file, or a keychain-mode vault whose item was lost or
  // replaced, gets its key written back. In password mode the key file stays as it is.
  const bool repair = !*mode || (**mode == StorageMode::Keychain && keychain_differs);
  if (repair) {
    if (auto written = store.store_in_keychain(*key); !written) {
      diagnostics::warn("anahtar zincirine geri yazılamadı: " + written.error().display());
    }
  }
  return null_json();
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
  dispatcher.add(Command::sync("vault_status", [s](Args&) -> SyncRun {
    return [s](AppState& state) { return vault_status(state, *s); };
  }));
  dispatcher.add(Command::sync("vault_create", [s](Args& args) -> SyncRun {
    std::optional<SecretString> password = optional_secret_text(args, "password");
    return [s, password = std::move(password)](AppState& state) {
      return vault_create(state, *s, password);
    };
  }));
  dispatcher.add(Command::sync("vault_unlock", [s](Args&) -> SyncRun {
    return [s](AppState& state) { return vault_unlock(state, *s); };
  }));
  dispatcher.add(Command::sync("vault_unlock_with_password", [s](Args& args) -> SyncRun {
    SecretString password = secret_text(args, "password");
    return [s, password = std::move(password)](AppState& state) {
      return vault_unlock_with_password(state, *s, password);
    };
  }));
  dispatcher.add(Command::sync("vault_unlock_with_recovery_phrase", [s](Args& args) -> SyncRun {
    SecretString phrase = secret_text(args, "phrase");
    return [s, phrase = std::move(phrase)](AppState& state) {
      return vault_unlock_with_recovery_phrase(state, *s, phrase);
    };
  }));
  dispatcher.add(Command::sync("vault_lock", [](Args&) -> SyncRun {
    return [](AppState& state) { return vault_lock(state); };
  }));
}

}  // namespace orvane::commands
