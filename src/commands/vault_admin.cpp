// Vault administration: auto-lock, backup and restore (the master password is
// vault_password.cpp).
#include <ctime>
#include <system_error>

#include "commands/command_parts.h"
#include "core/diagnostics.h"
#include "vault/backup_journal.h"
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

// Puts a verified copy of the backup at `db` only if nothing is there. The copy is made
// beside `db` under a temporary name (private, whatever the backup's own mode), synced,
// checked again, and renamed without replacing anything: an interrupted or refused
// restore leaves no vault behind, so the user can pick another file or create one.
Status restore_into_place(const fs::path& backup, const fs::path& db, const std::optional<VaultKey>& key) {
  auto copy = files::TempFile::beside(db);
  if (!copy) return fail(copy.error());
  if (auto copied = files::copy_into(backup, *copy); !copied) return copied;
  if (auto closed = copy->close(); !closed) return closed;
  // The copy is what will be opened: check it, not only the file it came from.
  if (auto checked = check_backup_file(copy->path()); !checked) return checked;
  if (key) {
    if (auto verified = verify_vault_file(copy->path(), *key); !verified) return verified;
  }
  bool exists = false;
  if (auto placed = copy->commit(db, files::Replace::Never, &exists); !placed) {
    return fail(exists ? AppError::vault_already_exists() : placed.error());
  }
  return {};
}

// A backup only reads the vault: running out of space is the destination's doing, and
// the answer says where.
AppError backup_failure(const AppError& error, const fs::path& destination) {
  if (!error.out_of_space()) return error;
  return AppError::io("Yedek kaydedilemedi: seçilen konumda (" + valid_utf8(destination.parent_path().string()) +
                      ") yeterli boş yer yok. Kasa değişmedi; başka bir konum seçin ya da orada yer açıp yeniden "
                      "deneyin.");
}

// The phrase's key must open the chosen file: a file that is not a vault and another
// vault's backup look the same to it.
AppError not_this_phrases_backup() {
  return AppError::other(
      "Bu kurtarma ifadesi seçilen dosyayı açmıyor: dosya başka bir kasanın yedeği ya da bir kasa yedeği değil. "
      "Başka bir yedek seçin.");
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
    // Noted, so that a backup cut off leaves no hidden copy in the user's folder for long.
    const fs::path destination = fs::absolute(*chosen);
    if (auto noted = backup_journal::started(state.data_dir(), destination); !noted) {
      diagnostics::warn("yedek notu yazılamadı: " + noted.error().display());
    }
    Status exported = state.with_vault([&](Vault& vault) { return vault.export_to(*chosen); });
    backup_journal::ended(state.data_dir());
    if (!exported) return reply(Answer::error(backup_failure(exported.error(), destination)));
    reply(Answer::success(Json(valid_utf8(chosen->string()))));
  });
}

void vault_restore(AppState& state, CommandServices& services, const std::optional<SecretString>& phrase,
                   Reply reply) {
  const fs::path db = database_path(state);
  std::error_code ec;
  if (fs::exists(db, ec) && !restore_unverified(state)) return reply(Answer::error(AppError::vault_already_exists()));
  // With the recovery phrase the file is proved before anything is touched; a phrase
  // that is not valid is refused before the panel opens.
  std::optional<VaultKey> key;
  if (phrase) {
    auto derived = VaultKey::from_recovery_phrase(phrase->view());
    if (!derived) return reply(Answer::error(derived.error()));
    key.emplace(std::move(*derived));
  }
  FileDialogRequest request{"Geri yüklenecek kasa yedeğini seçin", std::string(kBackupFilterName),
                            std::string(kBackupExtension), {}};
  CommandServices* s = &services;
  services.dialogs.pick_open_path(request, [&state, s, db, key = std::move(key), reply](std::optional<fs::path> chosen) {
    if (!chosen || chosen->empty()) return reply(Answer::success(Json(false)));
    if (auto checked = check_backup_file(*chosen); !checked) return reply(Answer::error(checked.error()));
    if (key) {
      if (auto verified = verify_vault_file(*chosen, *key); !verified) {
        const bool wrong = verified.error().kind() == AppError::Kind::WrongKey;
        return reply(Answer::error(wrong ? not_this_phrases_backup() : verified.error()));
      }
    }
    std::error_code exists_ec;
    if (fs::exists(db, exists_ec)) {
      // An earlier restore nothing has proved yet is replaced; any other vault stays.
      if (!restore_unverified(state)) return reply(Answer::error(AppError::vault_already_exists()));
      if (auto discarded = discard_unverified_restore(state); !discarded) return reply(Answer::error(discarded.error()));
    }
    // The keychain copies of the vault this directory held, and of the incoming one,
    // go before anything is put in place; a copy that stays refuses the restore.
    if (auto forgotten = key_store(state, *s).forget_vault(key); !forgotten) {
      return reply(Answer::error(forgotten.error()));
    }
    // Without the phrase nothing proves the file: it is marked before it takes its place,
    // and stays marked until the phrase opens it.
    if (!key) {
      if (auto marked = mark_restore_unverified(state); !marked) return reply(Answer::error(marked.error()));
    }
    if (auto placed = restore_into_place(*chosen, db, key); !placed) return reply(Answer::error(placed.error()));
    if (key) clear_restore_mark(state);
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
  d.add(Command::sync("vault_discard_restore", [](Args&) -> SyncRun {
    return [](AppState& state) -> Result<Json> {
      {
        auto guard = state.lock(kLockPoisoned);
        if (guard.vault() != nullptr || !restore_unverified(state)) {
          return fail(AppError::other("Geri alınacak, henüz açılmamış bir geri yükleme yok."));
        }
      }
      if (auto discarded = discard_unverified_restore(state); !discarded) return fail(discarded.error());
      return null_json();
    };
  }));
  d.add(Command::async("vault_restore", [s](Args& a) -> AsyncRun {
    std::optional<SecretString> phrase = optional_secret_text(a, "phrase");
    return [s, phrase](AppState& state, Reply reply) { vault_restore(state, *s, phrase, std::move(reply)); };
  }));
}

}  // namespace orvane::commands
