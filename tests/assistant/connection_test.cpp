#include <gtest/gtest.h>

#include <vector>

#include "assistant/connection.h"

namespace orvane::assistant {
namespace {

struct UrlCase {
  const char* name;
  const char* typed;
  const char* accepted;  // null: refused
};

// ctest lists each case by what was typed, not by its bytes.
void PrintTo(const UrlCase& c, std::ostream* os) { *os << '"' << c.typed << '"'; }

class BaseUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(BaseUrl, IsCheckedAndNormalised) {
  auto checked = check_base_url(GetParam().typed);
  if (GetParam().accepted == nullptr) {
    ASSERT_FALSE(checked) << *checked;
    EXPECT_FALSE(checked.error().empty());
  } else {
    ASSERT_TRUE(checked) << checked.error();
    EXPECT_EQ(*checked, GetParam().accepted);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BaseUrl,
    ::testing::Values(UrlCase{"https_host", "https://api.openai.com/v1", "https://api.openai.com/v1"},
                      UrlCase{"trailing_slashes_and_blanks", "  https://ai.example/v1// ", "https://ai.example/v1"},
                      UrlCase{"http_localhost", "http://localhost:11434/v1", "http://localhost:11434/v1"},
                      UrlCase{"http_loopback_v4", "http://127.0.0.1:8080/v1", "http://127.0.0.1:8080/v1"},
                      UrlCase{"http_loopback_v4_other", "http://127.1.2.3/v1", "http://127.1.2.3/v1"},
                      UrlCase{"http_loopback_v6", "http://[::1]:8000/v1", "http://[::1]:8000/v1"},
                      UrlCase{"http_remote", "http://ai.example/v1", nullptr},
                      UrlCase{"http_lan", "http://192.168.1.20:11434/v1", nullptr},
                      UrlCase{"http_name_ending_in_localhost", "http://localhost.evil.example/v1", nullptr},
                      UrlCase{"other_scheme", "ftp://ai.example/v1", nullptr},
                      UrlCase{"no_scheme", "api.openai.com/v1", nullptr},
                      UrlCase{"user_info", "https://user:secret@ai.example/v1", nullptr},
                      UrlCase{"query", "https://ai.example/v1?key=abc", nullptr},
                      UrlCase{"fragment", "https://ai.example/v1#x", nullptr},
                      UrlCase{"empty", "   ", nullptr}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Connection, StoredFormKeepsTheKeyAndThePageNeverSeesIt) {
  Connection connection{true, "https://ai.example/v1", "model-a", "sk-secret-123"};
  Connection back = from_stored_text(to_stored_text(connection));
  EXPECT_TRUE(back.enabled);
  EXPECT_EQ(back.base_url, connection.base_url);
  EXPECT_EQ(back.model, connection.model);
  EXPECT_EQ(back.api_key, connection.api_key);

  Json shown = public_json(connection);
  EXPECT_EQ(shown.dump().find("sk-secret"), std::string::npos);
  EXPECT_EQ(shown["hasKey"], true);
  EXPECT_EQ(shown["destination"], "ai.example · model-a");
  EXPECT_EQ(completions_url(connection.base_url), "https://ai.example/v1/chat/completions");
}

// The context size: kept with the connection; a stored form from before it, or out of
// range, has the default.
TEST(Connection, ContextSizeIsStoredWithTheDefaultForOldForms) {
  Connection connection{true, "https://ai.example/v1", "m", "", 4096};
  EXPECT_EQ(from_stored_text(to_stored_text(connection)).context_tokens, 4096u);
  EXPECT_EQ(public_json(connection)["contextTokens"], 4096);
  EXPECT_EQ(from_stored_text(R"({"enabled":true,"baseUrl":"https://ai.example/v1","model":"m"})").context_tokens,
            kDefaultContextTokens);
  EXPECT_EQ(from_stored_text(R"({"baseUrl":"https://ai.example/v1","contextTokens":5})").context_tokens,
            kDefaultContextTokens);
}

// The oldest messages are left out first, until the rest fits three quarters of the limit;
// the newest is sent whatever its size.
TEST(ContextWindow, TheOldestAreLeftOutFirst) {
  struct Case {
    std::vector<std::size_t> tokens;
    std::uint32_t limit;
    std::size_t left_out;
  };
  const Case cases[] = {
      {{}, 1024, 0},
      {{100, 100, 100}, 1024, 0},
      {{400, 400, 7}, 1024, 1},          // 768 tokens fit: 7 + 400, not another 400
      {{300, 300, 300, 300}, 1024, 2},
      {{100, 2000}, 1024, 1},            // the newest alone is over the limit and still sent
      {{768}, 1024, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(messages_to_leave_out(c.tokens, c.limit), c.left_out) << c.tokens.size();
  // About three characters a token, and a few tokens per message.
  EXPECT_EQ(approximate_tokens(""), 4u);
  EXPECT_EQ(approximate_tokens("Merhaba"), 7u);
  EXPECT_EQ(approximate_tokens("şğü"), 5u);
}

TEST(Connection, UnreadableOrUnsafeStoredFormIsOff) {
  EXPECT_FALSE(from_stored_text("{").enabled);
  EXPECT_FALSE(from_stored_text(R"({"enabled":true,"baseUrl":"http://ai.example/v1","model":"m"})").usable());
  EXPECT_FALSE(Connection{}.usable());
}

}  // namespace
}  // namespace orvane::assistant
