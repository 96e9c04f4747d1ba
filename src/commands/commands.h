// The command table: the commands the page calls, registered with a Dispatcher.
//
//   vault lifecycle   vault_status, vault_create, vault_unlock, vault_unlock_with_password,
//                     vault_unlock_with_recovery_phrase, vault_lock
//   data and masking  conversation_*, message_*, dictionary_* (CSV files: dictionary_csv_save,
//                     dictionary_csv_open, async), masking_settings_*,
//                     masking_preview, masking_commit, masking_unmask, mapping_table
//   privacy cues      conversation_prefs_get, conversation_prefs_set, masking_count,
//                     masking_exceptions_list, masking_exceptions_add, masking_exceptions_remove,
//                     masking_spans (what the composer marks while typing)
//   administration    vault_prefs_get, vault_set_auto_lock, vault_set_password,
//                     vault_remove_password, vault_backup (async), vault_restore (async)
//   AI connection     assistant_connection_get/_set, assistant_send (async),
//                     assistant_stream_next (async), assistant_stream_stop (async),
//                     assistant_context
//
// Every command works on the AppState the dispatcher hands it. Slow work of the
// lifecycle commands (key derivation, the credential store, opening the database) runs
// before the state lock is taken; only the placing of the new Vault happens under it.
// The data and administration commands hold the lock for their whole run, except that
// `vault_backup` lets go of it while its save panel is open. The two async commands
// answer from their panel's callback on the event loop and never block it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "core/dispatcher.h"
#include "platform/credential_store.h"
#include "platform/file_dialogs.h"
#include "vault/key_store.h"

namespace orvane {

// What the commands use besides the state. The referenced objects must outlive the
// dispatcher the commands are registered with.
struct CommandServices {
  std::shared_ptr<CredentialStore> credentials;
  FileDialogs& dialogs;
  // The credential-store items of keychain-mode vault keys (the shells name
  // them after the program's identity).
  KeychainEntry keychain;
  // The time of the unlock back-off and of the idle lock; tests pass their own.
  std::function<std::chrono::steady_clock::time_point()> clock = [] { return std::chrono::steady_clock::now(); };
};

void register_commands(Dispatcher& dispatcher, CommandServices& services);

}  // namespace orvane
