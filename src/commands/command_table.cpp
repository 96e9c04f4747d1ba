/*
 * Wires the command groups into one dispatcher and gives them shared helpers for key stores,
 * secret arguments and picked files. Registration adds the groups in turn, then installs a hook
 * that hands the state to the idle lock. The helpers keep no state between calls, and a file that
 * cannot be read comes back as a failed Result.
 */
#include <fstream>

#include "commands/command_parts.h"
#include "commands/commands.h"
#include "commands/idle_lock.h"
#include "core/utf8.h"
#include "core/wipe.h"

namespace orvane {

void register_commands(Dispatcher& dispatcher, CommandServices& services) {
  commands::register_lifecycle(dispatcher, services);
  commands::register_vault_access(dispatcher, services);
  commands::register_vault_password(dispatcher, services);
  commands::register_data(dispatcher);
  commands::register_privacy_cues(dispatcher);
  commands::register_masking_exceptions(dispatcher);
  commands::register_live_spans(dispatcher);
  commands::register_vault_admin(dispatcher, services);
  commands::register_documents(dispatcher, services);
  commands::register_dictionary_files(dispatcher, services);
  commands::register_assistant(dispatcher);
  // The hook's lambda holds the shared pointer, so its copies all work on one IdleLock, which
  // lives as long as the hook.
  auto idle = std::make_shared<commands::IdleLock>(services.clock);
  dispatcher.set_before_command([idle](AppState& state) { idle->before_command(state); });
}

namespace commands {

KeyStore key_store(const AppState& state, const CommandServices& services) {
  return KeyStore(key_file_path(state), services.credentials, services.keychain);
}

namespace {
SecretString take_secret(std::string& text) {
  SecretString secret(text);
  // Wiped only after the SecretString has been built from it, since wiping destroys the source
  // text.
  wipe(text);
  return secret;
}
}  // namespace

SecretString secret_text(Args& args, std::string_view key) {
  std::string text = args.text(key);
  return take_secret(text);
}

std::optional<SecretString> optional_secret_text(Args& args, std::string_view key) {
  std::optional<std::string> text = args.optional_text(key);
  if (!text) return std::nullopt;
  return take_secret(*text);
}

Result<std::string> read_picked_file(const std::filesystem::path& path, std::uintmax_t max_bytes,
                                     const AppError& too_large) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return fail(AppError::from_filesystem(ec));
  // Checked before the buffer is allocated; a file of exactly `max_bytes` is still accepted.
  if (size > max_bytes) return fail(too_large);
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A file that shrank after its size was taken fails here, while an empty one passes with zero
  // bytes.
  if (!in || in.gcount() != static_cast<std::streamsize>(bytes.size())) {
    return fail(AppError::io("dosya okunamadı: " + valid_utf8(path.filename().string())));
  }
  return bytes;
}

}  // namespace commands
}  // namespace orvane
