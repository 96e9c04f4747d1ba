// Reading the vault's state and opening it: vault_status and the three unlocks. A wrong
// password or phrase costs a growing pause after the fifth in a row.
#include <system_error>

#include "commands/command_parts.h"
#include "core/diagnostics.h"
#include "commands/unlock_backoff.h"
#include "vault/vault.h"

namespace orvane::commands {

namespace {

namespace fs = std::filesystem;

// Shown instead of the parser's or the system's message when the key file cannot be
// used, with the ways out.
std::string key_file_problem(const AppError& error) {
  return error.display() +
         " Kasayı 12 kelimelik kurtarma ifadenizle açabilirsiniz; açıldığında anahtar dosyası yeniden yazılır. "
         "Kurtarma ifadeniz yanınızda değilse, anahtar dosyasının bir yedeğini veri klasörüne geri koyup "
         "uygulamayı yeniden başlatın.";
}

std::string wait_text(std::uint32_t seconds) {
  return "Çok fazla hatalı deneme. " + std::to_string(seconds) + " saniye sonra yeniden deneyin.";
}

// A key file that cannot be read does not stop the status: the page then offers the
// recovery phrase with `keyFileError` explaining why.
Result<Json> vault_status(AppState& state, const CommandServices& services, const UnlockBackoff& backoff) {
  const fs::path db = database_path(state);
  std::error_code ec;
  const bool exists = fs::exists(db, ec);

  auto guard = state.lock(kLockPoisoned);
  const bool unlocked = guard.vault() != nullptr;
  auto mode = key_store(state, services).mode();

  Json status = Json::object();
  status["exists"] = exists;
  status["unlocked"] = unlocked;
  status["mode"] = mode && *mode ? Json(std::string(to_string(**mode))) : Json(nullptr);
  status["path"] = valid_utf8(db.string());
  status["keyFileError"] = mode ? Json(nullptr) : Json(key_file_problem(mode.error()));
  status["unlockWaitSeconds"] = backoff.wait_seconds(services.clock());
  return status;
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

// Runs a guessable unlock under the back-off: refused while a pause runs; a wrong key
// starts or lengthens the pause, success ends it.
template <class Unlock>
Result<Json> throttled(const CommandServices& services, UnlockBackoff& backoff, Unlock&& unlock) {
  if (const auto wait = backoff.wait_seconds(services.clock()); wait > 0) {
    return fail(AppError::other(wait_text(wait)));
  }
  Result<Json> result = unlock();
  if (result) {
    backoff.succeeded();
  } else if (result.error().kind() == AppError::Kind::WrongKey) {
    backoff.failed(services.clock());
  }
  return result;
}

Result<Json> vault_unlock(AppState& state, const CommandServices& services) {
  const KeyStore store = key_store(state, services);
  auto key = store.load_from_keychain();
  if (!key) return fail(key.error());
  if (auto opened = open_with(state, *key); !opened) return fail(opened.error());
  // A vault of the first release moves to its own keychain item. Until that works the
  // old item keeps opening it, so a failure is only logged.
  if (auto moved = store.migrate_legacy_item(*key); !moved) {
    diagnostics::warn("anahtar zinciri kaydı taşınamadı: " + moved.error().display());
  }
  return null_json();
}

Result<Json> vault_unlock_with_password(AppState& state, const CommandServices& services,
                                        const SecretString& password) {
  auto key = key_store(state, services).load_with_password(password.view());
  if (!key) return fail(key.error());
  if (auto opened = open_with(state, *key); !opened) return fail(opened.error());
  return null_json();
}

// The answer is null, or `{"keychainWarning": text}` when the vault opened but its key
// could not be written back to the keychain: the next start would then ask for the
// phrase again, and the user must know why.
Result<Json> vault_unlock_with_recovery_phrase(AppState& state, const CommandServices& services,
                                               const SecretString& phrase) {
  auto key = VaultKey::from_recovery_phrase(phrase.view());
  if (!key) return fail(key.error());
  if (auto opened = open_with(state, *key); !opened) return fail(opened.error());

  const KeyStore store = key_store(state, services);
  bool keychain_differs = true;
  if (auto stored = store.load_from_keychain()) keychain_differs = !stored->same_as(*key);

  // A damaged key file counts as missing: the phrase's key replaces it.
  auto mode = store.mode();
  const std::optional<StorageMode> current = mode ? *mode : std::nullopt;
  // A vault without a usable key file, or a keychain-mode vault whose item was lost or
  // replaced, gets its key written back. In password mode the key file stays as it is.
  const bool repair = !current || (*current == StorageMode::Keychain && keychain_differs);
  if (repair) {
    if (auto written = store.store_in_keychain(*key); !written) {
      diagnostics::warn("anahtar zincirine geri yazılamadı: " + written.error().display());
      return Json{{"keychainWarning",
                   "Kasa açıldı, ama anahtarı bu cihazın anahtar zincirine yazılamadı: " + written.error().display() +
                       " Bu yüzden bir sonraki açılışta kurtarma ifadesi yeniden istenecek. Anahtarlık "
                       "çalıştığında kasayı kilitleyip kurtarma ifadesiyle yeniden açın ya da Ayarlar'dan "
                       "bir ana parola belirleyin."}};
    }
  }
  return null_json();
}

}  // namespace

void register_vault_access(Dispatcher& dispatcher, CommandServices& services) {
  CommandServices* s = &services;
  auto backoff = std::make_shared<UnlockBackoff>();
  dispatcher.add(Command::sync("vault_status", [s, backoff](Args&) -> SyncRun {
    return [s, backoff](AppState& state) { return vault_status(state, *s, *backoff); };
  }));
  dispatcher.add(Command::sync("vault_unlock", [s](Args&) -> SyncRun {
    return [s](AppState& state) { return vault_unlock(state, *s); };
  }));
  dispatcher.add(Command::sync("vault_unlock_with_password", [s, backoff](Args& args) -> SyncRun {
    SecretString password = secret_text(args, "password");
    return [s, backoff, password = std::move(password)](AppState& state) {
      return throttled(*s, *backoff, [&] { return vault_unlock_with_password(state, *s, password); });
    };
  }));
  dispatcher.add(Command::sync("vault_unlock_with_recovery_phrase", [s, backoff](Args& args) -> SyncRun {
    SecretString phrase = secret_text(args, "phrase");
    return [s, backoff, phrase = std::move(phrase)](AppState& state) {
      return throttled(*s, *backoff, [&] { return vault_unlock_with_recovery_phrase(state, *s, phrase); });
    };
  }));
}

}  // namespace orvane::commands
