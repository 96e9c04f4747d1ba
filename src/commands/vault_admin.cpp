// Vault administration: auto-lock, backup and restore (the master password is
// vault_password.cpp).
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

#include "commands/command_parts.h"
#include "vault/vault.h"

namespace orvane::commands {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBackupExtension = "orvanekasa";
constexpr std::string_view kBackupFilterName = "Orvane kasa yedeği";


// "Orvane-Kasa-YYYY-MM-DD.orvanekasa" for today's local date.
std::string proposed_backup_name() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[16] = {};
  std::strftime(date, sizeof date, "%Y-%m-%d", &local);
  return "Orvane-Kasa-" + std::string(date) + "." + std::string(kBackupExtension);
}

// Puts a copy of `source` at `destination` only if nothing is there: the bytes go to a
// temporary file beside the destination first, which then takes the destination's name
// without replacing anything, so an interrupted copy never leaves a partial file under
// the destination's name.
Status copy_into_place(const fs::path& source, const fs::path& destination) {
  fs::path temporary = destination;
  temporary += ".restore-" + std::to_string(::getpid());
  std::error_code ec;
  fs::remove(temporary, ec);
  if (!fs::copy_file(source, temporary, fs::copy_options::none, ec)) {
    fs::remove(temporary, ec);
    return fail(AppError::from_filesystem(ec));
  }
  if (int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) != 0) {
    const int error = errno;
    fs::remove(temporary, ec);
    if (error == EEXIST) return fail(AppError::vault_already_exists());
    return fail(AppError::from_filesystem(std::error_code(error, std::generic_category())));
  }
  return {};
}

void vault_backup(AppState& state, CommandServices& services, Reply reply) {
  {
    auto guard = state.lock(kVaultLockPoisoned);
    if (guard.vault() == nullptr) return reply(Answer::error(AppError::vault_locked()));
  }
  FileDialogRequest request{"Kasa yedeğini kaydet", std::string(kBackupFilterName),
                            std::string(kBackupExtension), proposed_backup_name()};
  // The lock is not held while the panel is open: other commands go on meanwhile, and
  // the vault may be locked before the answer comes.
  services.dialogs.pick_save_path(request, [&state, reply](std::optional<fs::path> chosen) {
    if (!chosen || chosen->empty()) return reply(Answer::success(null_json()));
    Status exported = state.with_vault([&](Vault& vault) { return vault.export_to(*chosen); });
    if (!exported) return reply(Answer::error(exported.error()));
    reply(Answer::success(Json(valid_utf8(chosen->string()))));
  });
}

void vault_restore(AppState& state, CommandServices& services, Reply reply) {
  const fs::path db = database_path(state);
  std::error_code ec;
  if (fs::exists(db, ec)) return reply(Answer::error(AppError::vault_already_exists()));
  FileDialogRequest request{"Geri yüklenecek kasa yedeğini seçin", std::string(kBackupFilterName),
                            std::string(kBackupExtension), {}};
  CommandServices* s = &services;
  services.dialogs.pick_open_path(request, [&state, s, db, reply](std::optional<fs::path> chosen) {
    if (!chosen || chosen->empty()) return reply(Answer::success(Json(false)));
    if (auto checked = check_backup_file(*chosen); !checked) {
      return reply(Answer::error(checked.error()));
    }
    std::error_code exists_ec;
    if (fs::exists(db, exists_ec)) return reply(Answer::error(AppError::vault_already_exists()));
    if (auto copied = copy_into_place(*chosen, db); !copied) {
      return reply(Answer::error(copied.error()));
    }
    if (auto cleared = key_store(state, *s).clear(); !cleared) {
      return reply(Answer::error(cleared.error()));
    }
    reply(Answer::success(Json(true)));
  });
}

}  // namespace

void register_vault_admin(Dispatcher& d, CommandServices& services) {
  CommandServices* s = &services;
  d.add(Command::sync("vault_prefs_get", [](Args&) -> SyncRun {
    return [](AppState& state) {
      return on_vault(state, [](Vault& v) { return v.auto_lock_minutes(); },
                      [](std::uint32_t minutes) { return Json{{"autoLockMinutes", minutes}}; });
    };
  }));
  d.add(Command::sync("vault_set_auto_lock", [](Args& a) -> SyncRun {
    std::uint32_t minutes = a.u32("minutes");
    return [minutes](AppState& state) {
      return on_vault(state, [&](Vault& v) { return v.set_auto_lock_minutes(minutes); });
    };
  }));
  d.add(Command::async("vault_backup", [s](Args&) -> AsyncRun {
    return [s](AppState& state, Reply reply) { vault_backup(state, *s, std::move(reply)); };
  }));
  d.add(Command::async("vault_restore", [s](Args&) -> AsyncRun {
    return [s](AppState& state, Reply reply) { vault_restore(state, *s, std::move(reply)); };
  }));
}

}  // namespace orvane::commands
