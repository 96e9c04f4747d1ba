/*
 * Checks the tests a request must pass at the bridge, called directly without a server: its Host,
 * its Origin and its bearer token, and also how new tokens are formed. Each check is given the few
 * accepted forms and then near misses that a looser comparison would let through.
 */
#include <gtest/gtest.h>

#include <set>

#include "bridge/http_bridge.h"

namespace orvane::bridge {
namespace {

TEST(BridgeChecks, HostMustBeThisServer) {
  EXPECT_TRUE(host_allowed("127.0.0.1:8123", 8123));
  EXPECT_TRUE(host_allowed("localhost:8123", 8123));
  EXPECT_TRUE(host_allowed("LocalHost:8123", 8123));
  for (const char* host : {"127.0.0.1", "127.0.0.1:8124", "127.0.0.1:81230", "evil.com:8123",
                           "localhost.evil.com:8123", "127.0.0.2:8123", "[::1]:8123", "",
                           ":8123", "127.0.0.1:8123 ", "x127.0.0.1:8123"}) {
    EXPECT_FALSE(host_allowed(host, 8123)) << host;
  }
}

TEST(BridgeChecks, OriginMustBeThePage) {
  // A missing Origin is accepted, but an empty one is refused below.
  EXPECT_TRUE(origin_allowed(std::nullopt, 9000));
  EXPECT_TRUE(origin_allowed("http://127.0.0.1:9000", 9000));
  EXPECT_TRUE(origin_allowed("http://localhost:9000", 9000));
  for (const char* origin : {"null", "", "https://127.0.0.1:9000", "http://127.0.0.1:9001",
                             "http://evil.com", "http://127.0.0.1:9000/", "file://"}) {
    EXPECT_FALSE(origin_allowed(std::string_view(origin), 9000)) << origin;
  }
}

TEST(BridgeChecks, TokenMustMatchExactly) {
  const std::string token = "abcDEF123_-";
  EXPECT_TRUE(token_matches("Bearer abcDEF123_-", token));
  for (const char* auth : {"Bearer abcDEF123_", "Bearer abcDEF123_-x", "bearer abcDEF123_-",
                           "abcDEF123_-", "Basic abcDEF123_-", "Bearer ", "Bearer  abcDEF123_-"}) {
    EXPECT_FALSE(token_matches(std::string_view(auth), token)) << auth;
  }
  EXPECT_FALSE(token_matches(std::nullopt, token));
  EXPECT_FALSE(token_matches("Bearer ", ""));  // an empty token never opens the bridge
}

TEST(BridgeChecks, TokensAreFreshBase64Url) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    std::string token = new_token();
    // 32 bytes are 256 bits, and at 6 bits a character that takes 43.
    ASSERT_EQ(token.size(), 43u);  // 32 bytes, no padding
    for (char c : token) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_');
    seen.insert(token);
  }
  // The set drops duplicates, so a repeated token would make it smaller than 50.
  EXPECT_EQ(seen.size(), 50u);
}

}  // namespace
}  // namespace orvane::bridge
