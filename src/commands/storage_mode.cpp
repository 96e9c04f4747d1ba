// The way the vault's key is kept, remembered inside the vault itself, so that a vault
// whose key file is lost or damaged can still tell how its owner chose to keep the key.
#include "commands/command_parts.h"
#include "core/diagnostics.h"

namespace orvane::commands {

namespace {
constexpr std::string_view kStorageModeSetting = "key_storage_mode";
}  // namespace

std::optional<StorageMode> remembered_storage_mode(Vault& vault) {
  auto stored = vault.setting(kStorageModeSetting);
  if (!stored || !*stored) return std::nullopt;
  if (**stored == to_string(StorageMode::Password)) return StorageMode::Password;
  if (**stored == to_string(StorageMode::Keychain)) return StorageMode::Keychain;
  return std::nullopt;
}

void remember_storage_mode(Vault& vault, StorageMode mode) {
  if (remembered_storage_mode(vault) == mode) return;
  // The key file stays the authority; this is the hint for when it is gone.
  if (auto written = vault.set_setting(kStorageModeSetting, to_string(mode)); !written) {
    diagnostics::warn("anahtar saklama biçimi kasaya yazılamadı: " + written.error().display());
  }
}

}  // namespace orvane::commands
