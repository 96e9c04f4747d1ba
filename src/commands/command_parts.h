// Shared pieces of the command table's three parts (not used outside src/commands).
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "commands/commands.h"
#include "core/app_state.h"
#include "core/args.h"
#include "core/utf8.h"
#include "masking/engine.h"
#include "core/secret.h"
#include "vault/key_store.h"
#include "vault/vault.h"

namespace orvane::commands {

inline constexpr std::string_view kDatabaseFile = "vault.db";
inline constexpr std::string_view kKeyFile = "vault.key.json";

inline std::filesystem::path database_path(const AppState& state) {
  return state.data_dir() / kDatabaseFile;
}
inline std::filesystem::path key_file_path(const AppState& state) {
  return state.data_dir() / kKeyFile;
}
// The result of a command that answers nothing.
inline Json null_json() { return Json(nullptr); }

// A key store on the state's key file; made afresh by each command that needs one.
KeyStore key_store(const AppState& state, const CommandServices& services);

// A password or phrase argument, kept in storage that is wiped when released; the
// decoder's own copy is wiped at once.
SecretString secret_text(Args& args, std::string_view key);
std::optional<SecretString> optional_secret_text(Args& args, std::string_view key);

// The bytes of a file the user picked; `too_large` when it holds more than `max_bytes`.
Result<std::string> read_picked_file(const std::filesystem::path& path, std::uintmax_t max_bytes,
                                     const AppError& too_large);

// Runs `operation` on the open vault under the lock (VaultLocked when none is open) and
// turns its value into JSON with `convert` (a result without a value becomes null).
struct ToJson {
  template <class T>
  Json operator()(T&& value) const {
    return Json(std::forward<T>(value));
  }
};

template <class Operation, class Convert = ToJson>
Result<Json> on_vault(AppState& state, Operation&& operation, Convert convert = {}) {
  return state.with_vault([&](Vault& vault) -> Result<Json> {
    auto result = operation(vault);
    if (!result) return fail(result.error());
    if constexpr (std::is_void_v<typename decltype(result)::value_type>) {
      return null_json();
    } else {
      return convert(std::move(*result));
    }
  });
}

// A list of texts kept as JSON under one settings key; an unreadable or missing list is
// empty. `store_text_list` replaces it.
Result<std::vector<std::string>> stored_text_list(Vault& vault, std::string_view key);
Status store_text_list(Vault& vault, std::string_view key, const std::vector<std::string>& values);

// A vault restored without its recovery phrase, not yet opened by it
// (commands/unverified_restore.cpp). While marked, a create or a restore replaces it.
bool restore_unverified(const AppState& state);
Status mark_restore_unverified(const AppState& state);
void clear_restore_mark(const AppState& state);
// Removes the unverified vault file (and its journals) and the mark.
Status discard_unverified_restore(const AppState& state);

// How the vault's key is kept, as last set while the vault was open (none for a vault
// that has not been opened since this was first remembered). Writing it fails only in
// the log: the key file is what opens the vault.
std::optional<StorageMode> remembered_storage_mode(Vault& vault);
void remember_storage_mode(Vault& vault, StorageMode mode);

// The JSON list of mapping entries, and a MaskPreview: masked text, replaced spans, and
// the table's whole entries list.
Json entries_json(const std::vector<MaskEntry>& entries);
Json preview_json(std::string_view masked, std::size_t replaced, const MappingTable& table);

void register_lifecycle(Dispatcher& dispatcher, CommandServices& services);
void register_vault_access(Dispatcher& dispatcher, CommandServices& services);
void register_vault_password(Dispatcher& dispatcher, CommandServices& services);
void register_data(Dispatcher& dispatcher);
void register_privacy_cues(Dispatcher& dispatcher);
void register_masking_exceptions(Dispatcher& dispatcher);
void register_live_spans(Dispatcher& dispatcher);
void register_vault_admin(Dispatcher& dispatcher, CommandServices& services);
void register_documents(Dispatcher& dispatcher, CommandServices& services);
void register_dictionary_files(Dispatcher& dispatcher, CommandServices& services);
void register_assistant(Dispatcher& dispatcher);

}  // namespace orvane::commands
