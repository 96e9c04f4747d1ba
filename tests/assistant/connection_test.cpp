#include <gtest/gtest.h>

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

TEST(Connection, UnreadableOrUnsafeStoredFormIsOff) {
  EXPECT_FALSE(from_stored_text("{").enabled);
  EXPECT_FALSE(from_stored_text(R"({"enabled":true,"baseUrl":"http://ai.example/v1","model":"m"})").usable());
  EXPECT_FALSE(Connection{}.usable());
}

}  // namespace
}  // namespace orvane::assistant
