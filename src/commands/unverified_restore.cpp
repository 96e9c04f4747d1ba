// A vault restored without its recovery phrase has not been proved: a backup cut at a
// page boundary, another vault's backup and random bytes all look like a vault until a
// key opens them. Such a restore is marked (`vault.unverified` beside vault.db) until the
// phrase opens the file and SQLite's integrity check passes. While it is marked, the
// restored file keeps nothing from the user: a create or another restore replaces it, and
// vault_discard_restore removes it. It is only a copy; the backup file stays where it was.
#include <system_error>

#include "commands/command_parts.h"
#include "core/diagnostics.h"

namespace orvane::commands {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMarkerFile = "vault.unverified";

fs::path marker_path(const AppState& state) { return state.data_dir() / kMarkerFile; }

}  // namespace

bool restore_unverified(const AppState& state) {
  std::error_code ec;
  return fs::exists(marker_path(state), ec) && fs::exists(database_path(state), ec);
}

Status mark_restore_unverified(const AppState& state) {
  return files::write_atomically(marker_path(state), "");
}

void clear_restore_mark(const AppState& state) {
  std::error_code ec;
  fs::remove(marker_path(state), ec);
  if (ec) diagnostics::warn("geri yükleme işareti silinemedi: " + ec.message());
}

Status discard_unverified_restore(const AppState& state) {
  const fs::path db = database_path(state);
  std::error_code ec;
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    fs::path companion = db;
    companion += suffix;
    fs::remove(companion, ec);
  }
  if (!fs::remove(db, ec) && ec) return fail(AppError::from_filesystem(ec));
  clear_restore_mark(state);
  return {};
}

}  // namespace orvane::commands
