// Pages of a conversation's messages: newest first, by (created_at, id), through the
// conversation's index.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "vault/vault.h"
#include "vault_test_support.h"

namespace orvane {
namespace {

// A stored message: its id and its time (ids order messages of the same time).
struct Row {
  std::string id;
  std::string at;
};

std::string at(int second) { return "2026-03-01T10:00:" + std::string(second < 10 ? "0" : "") + std::to_string(second) + "+00:00"; }

class MessagePages : public ::testing::Test {
 protected:
  MessagePages() : key_(test::key_of_byte(0x41)), path_(dir_ / "vault.db") {
    auto vault = Vault::create(path_, key_);
    EXPECT_TRUE(vault.has_value());
    vault_ = std::move(*vault);
    mine_ = *vault_->create_conversation("uzun");
    other_ = *vault_->create_conversation("başka");
  }

  // Stores rows with the given times, straight into the table (the program always stamps
  // the present time, and ties need equal times).
  void store(const std::string& conversation, const std::vector<Row>& rows) {
    if (rows.empty()) return;
    std::string sql = "INSERT INTO messages (id, conversation_id, role, content, created_at) VALUES ";
    for (std::size_t i = 0; i < rows.size(); ++i) {
      sql += (i ? ", ('" : "('") + rows[i].id + "', '" + conversation + "', 'user', 'metin " + rows[i].id + "', '" +
             rows[i].at + "')";
    }
    shell(sql + ";");
  }
  std::string shell(const std::string& sql) {
    vault_.reset();
    const auto result = test::sqlcipher_shell(path_, test::key_pragma(key_) + sql);
    EXPECT_EQ(result.status, 0) << result.output;
    auto vault = Vault::open(path_, key_);
    EXPECT_TRUE(vault.has_value());
    vault_ = std::move(*vault);
    return result.output;
  }

  // Every page from the newest back, each as its ids, checking each page's flags.
  std::vector<std::vector<std::string>> walk(std::size_t limit, std::size_t expected_total) {
    std::vector<std::vector<std::string>> pages;
    std::optional<MessageCursor> before;
    for (;;) {
      auto page = vault_->message_page(mine_, limit, before);
      EXPECT_TRUE(page.has_value());
      if (!page) return pages;
      EXPECT_EQ(page->total, expected_total);
      EXPECT_LE(page->messages.size(), limit);
      std::vector<std::string> ids;
      for (const Message& m : page->messages) ids.push_back(m.id);
      pages.push_back(ids);
      if (!page->has_older) return pages;
      EXPECT_EQ(page->messages.size(), limit) << "a page with older messages behind it is full";
      if (page->messages.empty() || pages.size() > 20) return pages;
      before = MessageCursor{page->messages.front().created_at, page->messages.front().id};
    }
  }

  test::TempDir dir_;
  VaultKey key_;
  std::filesystem::path path_;
  std::unique_ptr<Vault> vault_;
  std::string mine_;
  std::string other_;
};

TEST_F(MessagePages, WalkNewestFirstInTheWholeListsOrder) {
  using Pages = std::vector<std::vector<std::string>>;
  struct Case {
    const char* what;
    std::vector<Row> rows;
    std::size_t limit;
    Pages pages;
  };
  const std::vector<Case> cases = {
      {"empty", {}, 3, {{}}},
      {"exactly one page", {{"a", at(1)}, {"b", at(2)}, {"c", at(3)}}, 3, {{"a", "b", "c"}}},
      {"one more than a page", {{"a", at(1)}, {"b", at(2)}, {"c", at(3)}, {"d", at(4)}}, 3, {{"b", "c", "d"}, {"a"}}},
      // Three messages of the same time, stored out of id order; a page ends inside them.
      {"ties in time",
       {{"a", at(1)}, {"t3", at(5)}, {"t1", at(5)}, {"t2", at(5)}, {"z", at(9)}},
       2,
       {{"t3", "z"}, {"t1", "t2"}, {"a"}}},
      {"page of one", {{"a", at(1)}, {"b", at(1)}}, 1, {{"b"}, {"a"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shell("DELETE FROM messages;");
    store(mine_, c.rows);
    // Another conversation's messages of the same times never come into the pages.
    std::vector<Row> others;
    for (const Row& row : c.rows) others.push_back({"x" + row.id, row.at});
    store(other_, others);

    std::size_t total = c.rows.size();
    EXPECT_EQ(walk(c.limit, total), c.pages);
    // The pages, read back to front, are the whole list.
    std::vector<std::string> joined;
    for (auto page = c.pages.rbegin(); page != c.pages.rend(); ++page) joined.insert(joined.end(), page->begin(), page->end());
    std::vector<std::string> whole;
    auto all = vault_->conversation_messages(mine_);
    ASSERT_TRUE(all.has_value());
    for (const Message& m : *all) whole.push_back(m.id);
    EXPECT_EQ(joined, whole);
  }
}

TEST_F(MessagePages, CursorAtTheOldestAnswersNothingOlder) {
  store(mine_, {{"a", at(1)}, {"b", at(2)}});
  auto page = vault_->message_page(mine_, 5, MessageCursor{at(1), "a"});
  ASSERT_TRUE(page.has_value());
  EXPECT_TRUE(page->messages.empty());
  EXPECT_FALSE(page->has_older);
  EXPECT_EQ(page->total, 2u);
  // A cursor that names no stored message still pages by its time and id.
  page = vault_->message_page(mine_, 5, MessageCursor{at(2), "0"});
  ASSERT_TRUE(page.has_value());
  ASSERT_EQ(page->messages.size(), 1u);
  EXPECT_EQ(page->messages[0].id, "a");
  // An unknown conversation has an empty page.
  page = vault_->message_page("bilinmeyen", 5, std::nullopt);
  ASSERT_TRUE(page.has_value());
  EXPECT_TRUE(page->messages.empty());
  EXPECT_EQ(page->total, 0u);
}

TEST_F(MessagePages, JsonHasItsKeysInOrder) {
  store(mine_, {{"a", at(1)}});
  auto page = vault_->message_page(mine_, 1, std::nullopt);
  ASSERT_TRUE(page.has_value());
  const Json json = to_json(*page);
  EXPECT_EQ(json.dump(), R"({"messages":[{"id":"a","role":"user","content":"metin a","sentContent":null,"createdAt":")" +
                             at(1) + R"(","delivery":null,"deliveryNote":null,"masked":null}],"hasOlder":false,"total":1})");
}

TEST_F(MessagePages, StatementsReadThroughTheConversationIndex) {
  // Enough rows that the planner has a reason to choose; the plan is read from SQLite itself.
  std::vector<Row> rows;
  for (int i = 0; i < 50; ++i) rows.push_back({"m" + std::to_string(i), at(i % 60)});
  store(mine_, rows);
  shell("ANALYZE;");
  const std::string newest = shell(std::string("EXPLAIN QUERY PLAN ") + message_page_sql::kNewest + ";");
  EXPECT_NE(newest.find("USING INDEX idx_messages_conversation (conversation_id=?)"), std::string::npos) << newest;
  const std::string before = shell(std::string("EXPLAIN QUERY PLAN ") + message_page_sql::kBefore + ";");
  EXPECT_NE(before.find("USING INDEX idx_messages_conversation (conversation_id=? AND created_at<?)"), std::string::npos)
      << before;
  const std::string count = shell(std::string("EXPLAIN QUERY PLAN ") + message_page_sql::kCount + ";");
  EXPECT_NE(count.find("idx_messages_conversation (conversation_id=?)"), std::string::npos) << count;
  for (const std::string* plan : {&newest, &before, &count}) {
    EXPECT_EQ(plan->find("SCAN messages"), std::string::npos) << *plan;
  }
}

}  // namespace
}  // namespace orvane
