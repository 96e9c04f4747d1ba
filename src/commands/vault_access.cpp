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
  bool phrase_pending = false;
  if (unlocked) {
    auto pending = guard.vault()->pending_phrase();
    phrase_pending = pending && pending->has_value();
  }
  auto mode = key_store(state, services).mode();

  Json status = Json::object();
  status["exists"] = exists;
  status["unlocked"] = unlocked;
  status["mode"] = mode && *mode ? Json(std::string(to_string(**mode))) : Json(nullptr);
  status["path"] = valid_utf8(db.string());
  status["keyFileError"] = mode ? Json(nullptr) : Json(key_file_problem(mode.error()));
  status["unlockWaitSeconds"] = backoff.wait_seconds(services.clock());
  // The open vault's recovery phrase was never confirmed: the page shows it again.
  status["recoveryPhrasePending"] = phrase_pending;
  // Restored without the phrase and not opened by it yet: the page offers to undo it.
  status["restoreUnverified"] = exists && restore_unverified(state);
  return status;
}

// Opens the database with the key outside the lock; the caller places it in the slot.
Result<std::shared_ptr<Vault>> open_vault(const AppState& state, const VaultKey& key) {
  auto opened = Vault::open(database_path(state), key);
  if (!opened) return fail(opened.error());
  return std::shared_ptr<Vault>(std::move(*opened));
}

void place(AppState& state, std::shared_ptr<Vault> vault) {
  auto guard = state.lock(kLockPoisoned);
  guard.place(std::move(vault));
}

// A vault in password mode keeps no copy of its key in the keychain; one left by a
// switch that was cut off goes now. The vault opens either way; a copy that stays is
// told, as `{"keychainWarning": text}`.
Json without_stray_copies(const KeyStore& store, const VaultKey& key) {
  auto removed = store.remove_stray_copies(key);
  if (removed) return null_json();
  diagnostics::warn("anahtar zincirindeki kopya silinemedi: " + removed.error().display());
  return Json{{"keychainWarning", "Kasa açıldı. " + removed.error().display()}};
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
  auto vault = open_vault(state, *key);
  if (!vault) return fail(vault.error());
  remember_storage_mode(**vault, StorageMode::Keychain);
  place(state, std::move(*vault));
  // A vault of the first release moves to its own keychain item. Until that works the
  // old item keeps opening it, so a failure is only logged.
  if (auto moved = store.migrate_legacy_item(*key); !moved) {
    diagnostics::warn("anahtar zinciri kaydı taşınamadı: " + moved.error().display());
  }
  return null_json();
}

Result<Json> vault_unlock_with_password(AppState& state, const CommandServices& services,
                                        const SecretString& password) {
  const KeyStore store = key_store(state, services);
  auto key = store.load_with_password(password.view());
  if (!key) return fail(key.error());
  auto vault = open_vault(state, *key);
  if (!vault) return fail(vault.error());
  remember_storage_mode(**vault, StorageMode::Password);
  place(state, std::move(*vault));
  return without_stray_copies(store, *key);
}

// A vault restored without the phrase is proved whole under the phrase's key before it
// is opened: another vault's backup, random bytes and a file cut short are refused with
// the ways on (another backup, or a new vault, both of which replace it).
Status prove_restored_file(const AppState& state, const VaultKey& key) {
  auto verified = verify_vault_file(database_path(state), key);
  if (verified) return {};
  const std::string ways =
      " Kilit ekranındaki “Geri yüklemeyi geri al” ile başka bir yedek seçebilir ya da yeni bir kasa "
      "oluşturabilirsiniz.";
  // A wrong key stays one for the back-off: the phrase is what is being guessed.
  if (verified.error().kind() == AppError::Kind::WrongKey) return fail(AppError::wrong_key());
  return fail(AppError::other("Geri yüklenen yedek bozuk ya da eksik." + ways));
}

// Writes the phrase's key back to the keychain for a vault kept there whose key file or
// item was lost or replaced. Null, or `{"keychainWarning": text}` when that failed: the
// next start would then ask for the phrase again, and the user must know why.
Json keychain_repaired(const KeyStore& store, Vault& vault, const VaultKey& key) {
  if (auto written = store.store_in_keychain(key); !written) {
    diagnostics::warn("anahtar zincirine geri yazılamadı: " + written.error().display());
    return Json{{"keychainWarning",
                 "Kasa açıldı, ama anahtarı bu cihazın anahtar zincirine yazılamadı: " + written.error().display() +
                     " Bu yüzden bir sonraki açılışta kurtarma ifadesi yeniden istenecek. Anahtarlık "
                     "çalıştığında kasayı kilitleyip kurtarma ifadesiyle yeniden açın ya da Ayarlar'dan "
                     "bir ana parola belirleyin."}};
  }
  remember_storage_mode(vault, StorageMode::Keychain);
  return null_json();
}

// The answer is null, `{"keychainWarning": text}` (see above), or `{"keyStorageChoice":
// true}`: the key file is missing or damaged and the vault does not say it was kept in
// the keychain (it may have had a master password), so nothing is written until the
// user chooses how to keep the key (vault_set_password or vault_keep_key_in_keychain).
Result<Json> vault_unlock_with_recovery_phrase(AppState& state, const CommandServices& services,
                                               const SecretString& phrase) {
  auto key = VaultKey::from_recovery_phrase(phrase.view());
  if (!key) return fail(key.error());
  const bool unverified = restore_unverified(state);
  if (unverified) {
    if (auto proved = prove_restored_file(state, *key); !proved) return fail(proved.error());
  }
  auto vault = open_vault(state, *key);
  if (!vault) return fail(vault.error());
  if (unverified) clear_restore_mark(state);
  // Whoever typed the phrase has it: a phrase still waiting to be confirmed is not shown again.
  if (auto confirmed = (*vault)->forget_pending_phrase(); !confirmed) {
    diagnostics::warn("kurtarma ifadesi onaylanamadı: " + confirmed.error().display());
  }

  const KeyStore store = key_store(state, services);
  // A damaged key file counts as missing.
  auto mode = store.mode();
  const std::optional<StorageMode> current = mode ? *mode : std::nullopt;
  Json answer = null_json();
  if (current == StorageMode::Password) {
    remember_storage_mode(**vault, StorageMode::Password);
    answer = without_stray_copies(store, *key);
  } else if (current == StorageMode::Keychain) {
    // An item that was lost or replaced gets the key written back.
    auto stored = store.load_from_keychain();
    if (!stored || !stored->same_as(*key)) {
      answer = keychain_repaired(store, **vault, *key);
    } else {
      remember_storage_mode(**vault, StorageMode::Keychain);
    }
  } else if (remembered_storage_mode(**vault) == StorageMode::Keychain) {
    answer = keychain_repaired(store, **vault, *key);
  } else {
    answer = Json{{"keyStorageChoice", true}};
  }
  place(state, std::move(*vault));
  return answer;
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
