// The vault's lifecycle at its edges, each fault made for real where it can be (a real
// kill, real files) and injected where it cannot (a full disk): restores that nothing
// proved, a create whose phrase never reached the screen, a backup cut off in the user's
// folder, a backup that finds its destination full.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlcipher/sqlite3.h>

#include <random>

#include "command_fixture.h"
#include "vault/backup_journal.h"
#include "vault/data_dir_lock.h"
#include "vault/sql.h"
#include "vault/vault.h"

namespace orvane::testing_support {
namespace {

namespace fs = std::filesystem;

using LifecycleFaults = CommandTest;

constexpr std::size_t kPage = 4096;

// Answers `code` (or kills the process) at the first write step starting with `step`.
class FailAt final : public sql::FaultHook {
 public:
  FailAt(std::string step, int code) : step_(std::move(step)), code_(code) {}
  std::optional<int> before_write(std::string_view step) override {
    if (!step.starts_with(step_)) return std::nullopt;
    if (code_ == 0) ::raise(SIGKILL);
    return code_;
  }

 private:
  std::string step_;
  int code_;
};

struct HookScope {
  explicit HookScope(sql::FaultHook* hook) { sql::set_fault_hook(hook); }
  ~HookScope() { sql::set_fault_hook(nullptr); }
};

std::vector<std::string> hidden_files_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".")) names.push_back(name);
  }
  return names;
}

// Without the phrase a restore cannot prove the file. Whatever it was, the phrase is
// the test: what it does not open stays marked, and the user can undo it, create, or
// restore another backup; a good backup opens and is unmarked.
TEST_F(LifecycleFaults, RestoreWithoutThePhraseIsProvedByIt) {
  const std::string phrase = create_vault();
  new_conversation("Yedekteki");
  const fs::path good = root / "iyi.orvanekasa";
  const fs::path other = root / "baska.orvanekasa";
  const fs::path file = root / "secilen.orvanekasa";
  // The panels' answers in order: the backup, the other vault's backup, the restore of
  // each case, and the good backup restored at the end.
  set_dialog_answers({good.string(), other.string(), file.string(), file.string(), file.string(), good.string()});
  ok("vault_backup");
  ok("vault_lock");
  const std::string whole = read_file(good);
  ASSERT_GT(whole.size(), 2 * kPage);

  const fs::path other_dir = root / "baska";
  auto answers = run_elsewhere(other_dir, {{"vault_create", Json::object()}, {"vault_backup", Json::object()}});
  ASSERT_TRUE(answers[1].ok) << answers[1].value.dump();

  std::mt19937 random(7);
  std::string noise(8 * kPage, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  struct Case {
    const char* name;
    std::string bytes;
    const char* then;  // "discard", "create" or "restore"
  };
  const Case cases[] = {
      {"cut at a page boundary", whole.substr(0, whole.size() - kPage), "discard"},
      {"another vault's backup", read_file(other), "create"},
      {"random bytes", noise, "restore"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(db_path());
    fs::remove(key_path());
    write_file(file, c.bytes);
    EXPECT_EQ(ok("vault_restore"), true);
    EXPECT_EQ(ok("vault_status")["restoreUnverified"], true);
    err("vault_unlock_with_recovery_phrase", {{"phrase", phrase}});
    advance(std::chrono::hours(1));  // past the back-off of the wrong phrase
    EXPECT_EQ(ok("vault_status")["restoreUnverified"], true);
    const std::string then = c.then;
    if (then == "discard") {
      ok("vault_discard_restore");
      EXPECT_EQ(ok("vault_status")["exists"], false);
      EXPECT_TRUE(fs::exists(file));  // the chosen file itself stays
    } else if (then == "create") {
      create_vault();
      EXPECT_EQ(ok("vault_status")["restoreUnverified"], false);
      ok("vault_lock");
    } else {
      EXPECT_EQ(ok("vault_restore"), true);
      EXPECT_EQ(ok("vault_unlock_with_recovery_phrase", {{"phrase", phrase}}), nullptr);
      EXPECT_EQ(ok("vault_status")["restoreUnverified"], false);
      EXPECT_EQ(ok("conversation_list")[0]["title"], "Yedekteki");
      ok("vault_lock");
    }
    delete_keychain_item();
  }
  // A vault that was opened is never replaced.
  EXPECT_EQ(err("vault_discard_restore"), "Geri alınacak, henüz açılmamış bir geri yükleme yok.");
}

// The create's answer (the phrase) never reached the screen: the vault keeps the phrase
// inside and shows it at every unlock until the user confirms it; then it is gone from
// the file.
TEST_F(LifecycleFaults, UnconfirmedPhraseIsShownAgainUntilConfirmed) {
  const Json created = ok("vault_create");
  const std::string hex = keychain_hex().value();
  ok("vault_lock");
  ok("vault_unlock");
  EXPECT_EQ(ok("vault_status")["recoveryPhrasePending"], true);
  EXPECT_EQ(ok("vault_pending_recovery_phrase"), created);
  ok("vault_lock");
  ok("vault_unlock");
  EXPECT_EQ(ok("vault_pending_recovery_phrase"), created);
  ok("vault_confirm_recovery_phrase");
  EXPECT_EQ(ok("vault_status")["recoveryPhrasePending"], false);
  EXPECT_EQ(ok("vault_pending_recovery_phrase"), nullptr);
  ok("vault_lock");
  EXPECT_EQ(sqlcipher_query(db_path(), hex, "SELECT count(*) FROM settings WHERE key = 'pending_recovery_phrase';"),
            "ok\n0\n");
  // Opening the vault with the phrase confirms it too: whoever typed it has it.
  delete_keychain_item();
  fs::remove(db_path());
  fs::remove(key_path());
  const std::string phrase = create_vault();
  ok("vault_lock");
  ok("vault_unlock_with_recovery_phrase", {{"phrase", phrase}});
  EXPECT_EQ(ok("vault_status")["recoveryPhrasePending"], false);
}

// A backup killed while it writes leaves a hidden copy beside its destination; the next
// start, or the next backup, removes it and nothing else there.
TEST_F(LifecycleFaults, KilledBackupLeavesNoHiddenCopyBehind) {
  create_vault();
  const std::string hex = keychain_hex().value();
  const fs::path folder = root / "Belgeler";
  fs::create_directories(folder);
  write_file(folder / ".kendi-gizli-dosyam", "kullanıcının");
  const fs::path destination = folder / "Orvane-Kasa.orvanekasa";
  for (const char* next : {"start", "backup"}) {
    SCOPED_TRACE(next);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      FailAt kill_at_export("SELECT sqlcipher_export", 0);
      auto vault = Vault::open(db_path(), *VaultKey::from_hex(hex));
      if (!vault || !backup_journal::started(data_dir, destination)) ::_exit(3);
      HookScope scope(&kill_at_export);
      (void)(*vault)->export_to(destination);
      ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    ASSERT_GT(hidden_files_in(folder).size(), 1u);
    if (std::string(next) == "start") {
      ok("vault_lock");
      state.reset();
      ASSERT_TRUE(DataDirClaim::claim(data_dir).has_value());
      state = std::make_unique<AppState>(data_dir);
      dispatcher.set_state(state.get());
      ok("vault_unlock");
    } else {
      set_dialog_answers({(folder / "baska-ad.orvanekasa").string()});
      ok("vault_backup");
    }
    EXPECT_EQ(hidden_files_in(folder), std::vector<std::string>{".kendi-gizli-dosyam"});
    EXPECT_FALSE(fs::exists(data_dir / backup_journal::kJournalFile));
  }
}

// A destination without space: the answer names the destination, not the vault.
TEST_F(LifecycleFaults, FullDestinationIsNamed) {
  create_vault();
  const fs::path folder = root / "USB";
  fs::create_directories(folder);
  FailAt full("SELECT sqlcipher_export", SQLITE_FULL);
  HookScope scope(&full);
  set_dialog_answers({(folder / "yedek.orvanekasa").string()});
  EXPECT_EQ(err("vault_backup"),
            "Dosya hatası: Yedek kaydedilemedi: seçilen konumda (" + folder.string() +
                ") yeterli boş yer yok. Kasa değişmedi; başka bir konum seçin ya da orada yer açıp yeniden deneyin.");
  EXPECT_TRUE(hidden_files_in(folder).empty());
}

}  // namespace
}  // namespace orvane::testing_support
