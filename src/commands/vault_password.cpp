// Setting, changing and removing the master password of the open vault.
#include "commands/command_parts.h"
#include "vault/password_rule.h"
#include "vault/vault.h"

namespace orvane::commands {

namespace {

// The current password must open this very vault.
Status verify_current(const KeyStore& store, const Vault& vault, const std::optional<SecretString>& current) {
  if (!current) return fail(AppError::other("mevcut parola gerekli"));
  auto key = store.load_with_password(current->view());
  if (!key) return fail(key.error());
  if (!vault.key_matches(*key)) return fail(AppError::wrong_key());
  return {};
}

// In keychain mode this moves the key into the key file and removes every keychain copy;
// the command fails, with the vault as it was, if a copy cannot be removed. A key file
// that is damaged is replaced: the open vault already proves the key (it was opened
// with the recovery phrase).
Status set_password(const KeyStore& store, Vault& vault, const std::optional<SecretString>& current,
                    const SecretString& new_password) {
  if (auto acceptable = check_new_password(new_password.view()); !acceptable) return acceptable;
  auto mode = store.mode();
  if (mode && *mode == StorageMode::Password) {
    if (auto verified = verify_current(store, vault, current); !verified) return verified;
  }
  if (auto stored = store.store_with_password(vault.key(), new_password.view()); !stored) return stored;
  remember_storage_mode(vault, StorageMode::Password);
  return {};
}

// For an open vault whose key file is missing or damaged, the owner's other choice: the
// keychain keeps the key. A vault with a master password keeps it (removing the password
// is vault_remove_password, which asks for it).
Status keep_key_in_keychain(const KeyStore& store, Vault& vault) {
  auto mode = store.mode();
  if (mode && *mode == StorageMode::Password) {
    return fail(AppError::other("Kasa ana parolayla korunuyor; parolayı Ayarlar › Kasa bölümünden kaldırabilirsiniz."));
  }
  if (auto stored = store.store_in_keychain(vault.key()); !stored) return stored;
  remember_storage_mode(vault, StorageMode::Keychain);
  return {};
}

Status remove_password(const KeyStore& store, Vault& vault, const SecretString& current) {
  auto mode = store.mode();
  if (!mode) return fail(mode.error());
  if (*mode != StorageMode::Password) return fail(AppError::other("kasa zaten anahtar zinciri kipinde"));
  auto key = store.load_with_password(current.view());
  if (!key) return fail(key.error());
  if (!vault.key_matches(*key)) return fail(AppError::wrong_key());
  // The keychain item is written and read back before the key file changes mode, so the
  // password keeps working until the keychain does.
  if (auto stored = store.store_in_keychain(vault.key()); !stored) return stored;
  remember_storage_mode(vault, StorageMode::Keychain);
  return {};
}

}  // namespace

void register_vault_password(Dispatcher& d, CommandServices& services) {
  CommandServices* s = &services;
  d.add(Command::sync("vault_set_password", [s](Args& a) -> SyncRun {
    std::optional<SecretString> current = optional_secret_text(a, "current");
    SecretString new_password = secret_text(a, "newPassword");
    return [s, current, new_password](AppState& state) {
      return on_vault(state, [&](Vault& v) { return set_password(key_store(state, *s), v, current, new_password); });
    };
  }));
  d.add(Command::sync("vault_keep_key_in_keychain", [s](Args&) -> SyncRun {
    return [s](AppState& state) {
      return on_vault(state, [&](Vault& v) { return keep_key_in_keychain(key_store(state, *s), v); });
    };
  }));
  d.add(Command::sync("vault_remove_password", [s](Args& a) -> SyncRun {
    SecretString current = secret_text(a, "current");
    return [s, current](AppState& state) {
      return on_vault(state, [&](Vault& v) { return remove_password(key_store(state, *s), v, current); });
    };
  }));
}

}  // namespace orvane::commands
