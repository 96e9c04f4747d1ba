/*
 * Exercises the start-up step that prepares the data directory and the locked slot that holds the
 * open vault. init_state receives a function that yields the path or a reason, and its failures
 * must come back as file errors. The slot is reached through a guard from lock() or through
 * with_vault, which runs its function only when a vault is present. An exception that escapes
 * while the guard is held damages the lock, and the next attempt to lock ends the process.
 */
#include "core/app_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

namespace orvane {

// The core never looks inside a Vault; any complete type will do for the slot here.
class Vault {
 public:
  // The counter belongs to the test and must outlive every Vault that points to it. It goes up
  // once per destroyed vault, which shows when the slot lets go of one.
  explicit Vault(int* closed) : closed_(closed) {}
  ~Vault() { ++*closed_; }
  int id = 0;

 private:
  int* closed_;
};

namespace {

namespace fs = std::filesystem;

// Reserves a path and removes it at the end, but does not create it, so a test can see whether
// init_state does.
class TempDir {
 public:
  TempDir() {
    // The process id keeps test programs running at the same time apart; the counter does the same
    // for directories within one process.
    path_ = fs::temp_directory_path() / ("orvane-core-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(counter_++));
    // Clears what an earlier run with the same process id may have left behind.
    fs::remove_all(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

TEST(InitState, CreatesDirectoryWithParents) {
  TempDir tmp;
  fs::path dir = tmp.path() / "a" / "b" / "com.orvane.masaustu";
  auto state = init_state([&] { return std::expected<fs::path, std::string>(dir); });
  ASSERT_TRUE(state.has_value()) << state.error().display();
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_EQ((*state)->data_dir(), dir);
  // An existing directory is fine.
  EXPECT_TRUE(init_state([&] { return std::expected<fs::path, std::string>(dir); }).has_value());
}

TEST(InitState, Failures) {
  auto unresolved = init_state([] {
    return std::expected<fs::path, std::string>(std::unexpected("HOME tanımlı değil"));
  });
  ASSERT_FALSE(unresolved);
  EXPECT_EQ(unresolved.error().display(), "Dosya hatası: veri klasörü bulunamadı: HOME tanımlı değil");

  TempDir tmp;
  // The directory has to exist before a file can be written into it.
  fs::create_directories(tmp.path());
  fs::path file = tmp.path() / "taken";
  // The temporary stream closes at the end of the statement, so the file is on disk before
  // init_state meets it.
  std::ofstream(file) << "x";
  auto taken = init_state([&] { return std::expected<fs::path, std::string>(file); });
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().kind(), AppError::Kind::Io);
  EXPECT_TRUE(taken.error().display().starts_with("Dosya hatası: "));

  // Here the parent is a regular file, so the directory cannot be created below it.
  auto below = init_state([&] { return std::expected<fs::path, std::string>(file / "sub"); });
  ASSERT_FALSE(below);
  EXPECT_TRUE(below.error().display().starts_with("Dosya hatası: "));
}

TEST(AppState, SlotPlaceReplaceTake) {
  AppState state("/nonexistent");
  int closed = 0;
  {
    auto guard = state.lock(kLockPoisoned);
    EXPECT_EQ(guard.vault(), nullptr);
    guard.place(std::make_shared<Vault>(&closed));
    EXPECT_NE(guard.vault(), nullptr);
    // Filling a filled slot releases the previous vault.
    guard.place(std::make_shared<Vault>(&closed));
    // Only the first vault is gone; its replacement is still in the slot.
    EXPECT_EQ(closed, 1);
  }
  auto result = state.with_vault([](Vault& v) -> Result<int> { return v.id + 7; });
  ASSERT_TRUE(result);
  EXPECT_EQ(*result, 7);
  {
    auto guard = state.lock(kLockPoisoned);
    // take() empties the slot but hands over ownership, so the vault lives until `taken` leaves
    // the scope. Only then does the count reach 2.
    auto taken = guard.take();
    EXPECT_EQ(guard.vault(), nullptr);
  }
  EXPECT_EQ(closed, 2);
}

TEST(AppState, WithVaultWhenLocked) {
  AppState state("/nonexistent");
  bool ran = false;
  auto result = state.with_vault([&](Vault&) -> Result<int> {
    ran = true;
    return 1;
  });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().display(), "Kasa kilitli. Önce kasayı açın.");
  EXPECT_FALSE(ran);
}

TEST(AppState, ErrorsAndEarlyReturnsDoNotDamageTheLock) {
  AppState state("/nonexistent");
  for (int i = 0; i < 3; ++i) {
    auto r = state.with_vault([](Vault&) -> Result<int> { return 0; });
    EXPECT_FALSE(r);
  }
  // An exception that is thrown and caught inside the locked scope is not a cut-off.
  {
    auto guard = state.lock(kVaultLockPoisoned);
    try {
      throw std::runtime_error("handled");
    } catch (const std::exception&) {
    }
  }
  // This would end the program if the exception handled above had counted as damage.
  auto guard = state.lock(kVaultLockPoisoned);
  EXPECT_EQ(guard.vault(), nullptr);
}

// The exception passes through the guard's destructor on its way out, which is what separates this
// from the handled case above.
void interrupt_while_locked(AppState& state) {
  auto guard = state.lock(kVaultLockPoisoned);
  throw std::runtime_error("cut off");
}

TEST(AppStateDeathTest, DamagedLockEndsTheProgram) {
  // In this style the child process starts the test program afresh instead of continuing from a
  // fork, which is the sturdier choice when threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The block runs in a child process, which must exit with code 101 and print matching text to
  // stderr. Here with_vault picks the message.
  EXPECT_EXIT(
      {
        AppState state("/nonexistent");
        try {
          interrupt_while_locked(state);
        } catch (const std::exception&) {
        }
        (void)state.with_vault([](Vault&) -> Result<int> { return 0; });
      },
      testing::ExitedWithCode(101), "kasa kilidi zehirlenmiş");
  // The same damage, but locked directly with the other text. "kilit" does not occur in "kasa
  // kilidi", so this also shows that the caller's message is the one printed.
  EXPECT_EXIT(
      {
        AppState state("/nonexistent");
        try {
          interrupt_while_locked(state);
        } catch (const std::exception&) {
        }
        auto guard = state.lock(kLockPoisoned);
      },
      testing::ExitedWithCode(101), "kilit");
}

}  // namespace
}  // namespace orvane
