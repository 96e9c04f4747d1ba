// Faults at every write step of a masked message, and of the schema upgrade: an engine
// error answered there (disk full, disk error, busy), or the process killed there. Each
// case is checked from outside, on the real file, by a fresh connection: the vault opens,
// every stored message unmasks to its own text, the acknowledged write is there, and
// nothing of the failed one is stored.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "locked_directory.h"
#include "vault/sql.h"
#include "vault/vault.h"
#include "vault/vault_test_support.h"

namespace orvane {
namespace {

using test::key_of_byte;
using test::TempDir;

// Fails (or kills the process at) the first write step that starts with `step`.
class FailAt final : public sql::FaultHook {
 public:
  FailAt(std::string step, int code, bool kill) : step_(std::move(step)), code_(code), kill_(kill) {}
  std::optional<int> before_write(std::string_view step) override {
    if (!step.starts_with(step_)) return std::nullopt;
    if (kill_) ::raise(SIGKILL);
    return code_;
  }

 private:
  std::string step_;
  int code_;
  bool kill_;
};

// Installs a hook for one scope.
struct HookScope {
  explicit HookScope(sql::FaultHook* hook) { sql::set_fault_hook(hook); }
  ~HookScope() { sql::set_fault_hook(nullptr); }
  HookScope(const HookScope&) = delete;
  HookScope& operator=(const HookScope&) = delete;
};

const char* const kFirst = "Selin Aydemir ile görüştük.";
const char* const kSecond = "Can Demir ve Selin Aydemir duruşmada.";

// Commits `text` as a masked user message the way the masking command does.
Result<std::string> commit(Vault& vault, const std::string& conversation, const std::string& text) {
  auto engine = vault.masking_engine();
  if (!engine) return fail(engine.error());
  auto table = vault.mapping_table(conversation);
  if (!table) return fail(table.error());
  MaskOutcome outcome = (*engine)->mask(text, *table);
  return vault.commit_masked_message(conversation, text, outcome.masked, outcome.entries);
}

struct Case {
  const char* step;
  int code;  // the engine error answered there (0: the process is killed there instead)
  const char* answer;
};

// ctest lists each case by its step and answer, not by its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << '"' << c.step << "\" answered " << c.code; }

class MaskedMessageFaults : public ::testing::TestWithParam<Case> {};

TEST_P(MaskedMessageFaults, LeaveOnlyWholeMessages) {
  const Case& c = GetParam();
  TempDir dir;
  const auto path = dir / "vault.db";
  const VaultKey key = key_of_byte(0x42);
  std::string conversation;
  {
    auto vault = Vault::create(path, key);
    ASSERT_TRUE(vault.has_value());
    ASSERT_TRUE((*vault)->add_dictionary_entry("Selin Aydemir", EntityKind::Kisi).has_value());
    ASSERT_TRUE((*vault)->add_dictionary_entry("Can Demir", EntityKind::Kisi).has_value());
    conversation = *(*vault)->create_conversation("Dava");
    ASSERT_TRUE(commit(**vault, conversation, kFirst).has_value());  // acknowledged
  }

  if (c.code != 0) {
    auto vault = Vault::open(path, key);
    ASSERT_TRUE(vault.has_value());
    FailAt hook(c.step, c.code, false);
    HookScope scope(&hook);
    auto second = commit(**vault, conversation, kSecond);
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error().display(), c.answer);
  } else {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto vault = Vault::open(path, key);
      if (!vault) _exit(3);
      FailAt hook(c.step, 0, true);
      sql::set_fault_hook(&hook);
      (void)commit(**vault, conversation, kSecond);
      _exit(4);  // the kill did not land: the case is wrong
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the kill did not land at " << c.step;
  }

  // From outside: a fresh open of the file.
  auto vault = Vault::open(path, key);
  ASSERT_TRUE(vault.has_value()) << vault.error().display();
  auto messages = (*vault)->conversation_messages(conversation);
  ASSERT_TRUE(messages.has_value());
  ASSERT_EQ(messages->size(), 1u) << "only the acknowledged message is stored";
  EXPECT_EQ(messages->at(0).content, kFirst);
  auto table = (*vault)->mapping_table(conversation);
  ASSERT_TRUE(table.has_value());
  for (const Message& message : *messages) {
    ASSERT_TRUE(message.sent_content.has_value());
    EXPECT_EQ(MaskingEngine::unmask(*message.sent_content, *table), message.content);
  }
  EXPECT_EQ(table->entries().size(), 1u);
  // The conversation's time is still the acknowledged message's.
  EXPECT_EQ((*vault)->conversations()->at(0).updated_at, messages->at(0).created_at);
  // And the vault takes the failed message again, with the tokens it would have had.
  ASSERT_TRUE(commit(**vault, conversation, kSecond).has_value());
  table = (*vault)->mapping_table(conversation);
  messages = (*vault)->conversation_messages(conversation);
  ASSERT_EQ(messages->size(), 2u);
  for (const Message& message : *messages) EXPECT_EQ(MaskingEngine::unmask(*message.sent_content, *table), message.content);
}

const char* const kDiskFull = "Veritabanı hatası: Diskte yer kalmadı; değişiklik kaydedilmedi. Biraz yer açıp yeniden deneyin.";
const char* const kDiskError =
    "Veritabanı hatası: Kasa dosyası okunurken ya da yazılırken disk hatası oluştu; değişiklik kaydedilmedi. "
    "Diski denetleyip yeniden deneyin.";
const char* const kBusy = "Veritabanı hatası: Kasa şu anda başka bir işlemle meşgul. Biraz sonra yeniden deneyin.";

INSTANTIATE_TEST_SUITE_P(EveryWriteStep, MaskedMessageFaults,
                         ::testing::Values(Case{"INSERT INTO messages", SQLITE_FULL, kDiskFull},
                                           Case{"UPDATE conversations SET updated_at", SQLITE_IOERR_WRITE, kDiskError},
                                           Case{"INSERT INTO mask_entries", SQLITE_FULL, kDiskFull},
                                           Case{"COMMIT", SQLITE_BUSY, kBusy},
                                           Case{"INSERT INTO mask_entries", 0, ""},
                                           Case{"COMMIT", 0, ""}),
                         [](const ::testing::TestParamInfo<Case>& param_info) {
                           // "INSERT INTO mask_entries" killed → INSERT_INTO_mask_entries_killed
                           std::string name;
                           for (const char* c = param_info.param.step; *c != '\0'; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           switch (param_info.param.code) {
                             case 0: return name + "_killed";
                             case SQLITE_FULL: return name + "_disk_full";
                             case SQLITE_BUSY: return name + "_busy";
                             default: return name + "_io_error";
                           }
                         });

// A version-1 vault as an older program wrote it, with `extra` statements run on it.
void write_version_one(const std::filesystem::path& path, const VaultKey& key, const std::string& extra) {
  ASSERT_EQ(test::sqlcipher_shell(path, test::key_pragma(key) + test::kVersion1Script + extra +
                                            "PRAGMA user_version = 1;\n")
                .status,
            0);
}

// The schema upgrade is one transaction: failing or killed at its commit, a version-1
// file stays version 1 without the new column, and the next open finishes the upgrade.
TEST(SchemaUpgradeFaults, LeaveTheFileAsItWas) {
  for (bool kill : {false, true}) {
    TempDir dir;
    const auto path = dir / "vault.db";
    const VaultKey key = key_of_byte(0x51);
    write_version_one(path, key, "INSERT INTO conversations VALUES ('c1', 'eski', 'local', '', '');\n");
    if (!kill) {
      FailAt hook("COMMIT", SQLITE_FULL, false);
      HookScope scope(&hook);
      auto opened = Vault::open(path, key);
      ASSERT_FALSE(opened.has_value());
      EXPECT_EQ(opened.error().display(), kDiskFull);
    } else {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        FailAt hook("COMMIT", 0, true);
        sql::set_fault_hook(&hook);
        (void)Vault::open(path, key);
        _exit(4);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status)) << "the kill did not land";
    }
    EXPECT_EQ(test::sqlcipher_shell(path, test::key_pragma(key) +
                                              "PRAGMA user_version;\n"
                                              "SELECT count(*) FROM pragma_table_info('messages') WHERE name = 'sent_content';\n")
                  .output,
              "ok\n1\n0\n");
    auto reopened = Vault::open(path, key);
    ASSERT_TRUE(reopened.has_value()) << reopened.error().display();
    EXPECT_EQ((*reopened)->user_version(), kSchemaVersion);
    EXPECT_EQ((*reopened)->conversations()->size(), 1u);
  }
}

// A vault left half-upgraded by an older build (the column added, the version still 1)
// opens and finishes the upgrade.
TEST(SchemaUpgradeFaults, HalfUpgradedFileIsFinished) {
  TempDir dir;
  const auto path = dir / "vault.db";
  const VaultKey key = key_of_byte(0x52);
  write_version_one(path, key, "ALTER TABLE messages ADD COLUMN sent_content TEXT;\n");
  auto vault = Vault::open(path, key);
  ASSERT_TRUE(vault.has_value()) << vault.error().display();
  EXPECT_EQ((*vault)->user_version(), kSchemaVersion);
}

// A backup whose target cannot be written: a real read-only directory, or a disk that
// fills up during the export (injected: a real disk cannot be filled on demand here).
// The old backup there stays as it was and nothing else is left beside it.
TEST(BackupFaults, KeepTheOldBackup) {
  const struct {
    const char* name;
    bool read_only;
    int code;  // the engine failure injected at the export, or 0
    const char* expected;
  } cases[] = {
      {"salt okunur klasör", true, 0,
       "Dosya hatası: Bu konuma erişim izni yok. Başka bir konum seçin ya da izinleri denetleyin."},
      {"dolu disk", false, SQLITE_FULL, kDiskFull},
  };
  for (const auto& c : cases) {
    TempDir dir;
    auto vault = Vault::create(dir / "vault.db", key_of_byte(0x61));
    ASSERT_TRUE(vault.has_value());
    ASSERT_TRUE((*vault)->create_conversation("yedeklenecek").has_value());
    const auto folder = dir / "yedekler";
    std::filesystem::create_directories(folder);
    const auto target = folder / "yedek.orvanekasa";
    test::write_file(target, "eski yedek");
    if (c.read_only) {
      ASSERT_TRUE(testing_support::LockedDirectory::lock(folder)) << "the directory still takes new files";
    }
    FailAt hook("SELECT sqlcipher_export", c.code, false);
    std::optional<HookScope> scope;
    if (c.code != 0) scope.emplace(&hook);
    Status exported = (*vault)->export_to(target);
    scope.reset();
    if (c.read_only) testing_support::LockedDirectory::unlock(folder);
    ASSERT_FALSE(exported.has_value()) << c.name;
    EXPECT_EQ(exported.error().display(), c.expected) << c.name;
    EXPECT_EQ(test::read_file(target), "eski yedek") << c.name;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"yedek.orvanekasa"}) << c.name;
    // The same vault backs up once the target can be written.
    EXPECT_TRUE((*vault)->export_to(target).has_value()) << c.name;
  }
}

}  // namespace
}  // namespace orvane
