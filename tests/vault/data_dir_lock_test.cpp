// The data directory's claim: one holder at a time, private modes, no leftovers.
#include "vault/data_dir_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

#include "vault/vault_test_support.h"

namespace orvane {
namespace {

using test::TempDir;
using test::write_file;
namespace fs = std::filesystem;

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

TEST(DataDirClaim, OneHolderAtATime) {
  TempDir dir;
  std::optional<DataDirClaim> first;
  {
    auto claimed = DataDirClaim::claim(dir.path());
    ASSERT_TRUE(claimed.has_value()) << claimed.error().display();
    first.emplace(std::move(*claimed));
  }
  // A second claim (another open of the lock file, as another process makes) is refused
  // at once, with a sentence that names the directory and says what to do.
  auto second = DataDirClaim::claim(dir.path());
  ASSERT_FALSE(second.has_value());
  EXPECT_NE(second.error().display().find(dir.path().string()), std::string::npos);
  EXPECT_NE(second.error().display().find("Önce onu kapatın"), std::string::npos);
  first.reset();
  EXPECT_TRUE(DataDirClaim::claim(dir.path()).has_value());
}

TEST(DataDirClaim, MakesTheDirectoryPrivateAndRemovesLeftovers) {
  TempDir dir;
  const mode_t old_umask = ::umask(0);
  ::chmod(dir.path().c_str(), 0755);
  const struct {
    const char* name;
    bool leftover;
  } files[] = {
      {"vault.db", false},
      {"vault.db-wal", false},
      {"vault.key.json", false},
      {".vault.db.k3j5h2l4m6n8.tmp", true},
      {".vault.db.k3j5h2l4m6n8.tmp-journal", true},
      {"vault.key.json.tmp", true},
      {"vault.db.restore-4242", true},
  };
  for (const auto& file : files) {
    write_file(dir / file.name, "x");
    ::chmod((dir / file.name).c_str(), 0644);
  }
  auto claim = DataDirClaim::claim(dir.path());
  ::umask(old_umask);
  ASSERT_TRUE(claim.has_value()) << claim.error().display();
  EXPECT_EQ(mode_of(dir.path()), 0700u);
  for (const auto& file : files) {
    EXPECT_EQ(fs::exists(dir / file.name), !file.leftover) << file.name;
    if (!file.leftover) {
      EXPECT_EQ(mode_of(dir / file.name), 0600u) << file.name;
    }
  }
  EXPECT_EQ(mode_of(dir / std::string(kDataDirLockFile)), 0600u);
}

}  // namespace
}  // namespace orvane
