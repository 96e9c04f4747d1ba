// One `orvane serve` per data directory, through the real program: the second one leaves
// at once with a Turkish sentence and a non-zero status, and the first keeps serving.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "bridge/serve_process.h"

namespace orvane::testing_support {
namespace {

namespace fs = std::filesystem;

TEST(ServeDataDirLock, SecondServeOnTheSameDirectoryLeavesAtOnce) {
  char pattern[] = "/tmp/orvane-lock-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path data = fs::path(pattern) / "data";
  {
    ServeProcess first(data);
    ASSERT_FALSE(first.address().empty()) << first.error_output();
    ServeProcess second(data);
    EXPECT_TRUE(second.address().empty());
    EXPECT_EQ(second.wait(), 1);
    EXPECT_NE(second.error_output().find("Bu veri klasörünü başka bir Orvane penceresi ya da `orvane serve` kullanıyor"),
              std::string::npos)
        << second.error_output();
    // The first one still answers, and its directory is private.
    EXPECT_EQ(first.ok("vault_status")["exists"], false);
    EXPECT_EQ(fs::status(data).permissions(), fs::perms::owner_all);
  }
  // Once the first has ended, the directory is free again.
  ServeProcess third(data);
  EXPECT_FALSE(third.address().empty()) << third.error_output();
  fs::remove_all(pattern);
}

}  // namespace
}  // namespace orvane::testing_support
