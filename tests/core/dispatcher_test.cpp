/*
 * Checks how a Dispatcher turns a command name and JSON arguments into one answer. A command has
 * two stages: its binder decodes the arguments and returns a handler, and the handler then runs on
 * the AppState. Sync handlers return a result, while async ones receive a Reply they may keep and
 * use later. Decoding errors, application errors, exceptions, lost replies and a missing state
 * must all arrive as failed answers; only an unknown name is declined without one.
 */
#include "core/dispatcher.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace orvane {
namespace {

// A small table shaped like the program's: required and optional texts, and
// an async command whose answer arrives later.
class DispatcherTest : public testing::Test {
 protected:
  void SetUp() override {
    // Without a state the dispatcher refuses every known command, as the last test shows.
    dispatcher.set_state(&state);
    dispatcher.add(Command::sync("conversation_rename", [this](Args& a) -> SyncRun {
      // The order of these reads decides which key an error names when several are bad.
      std::string id = a.text("conversationId");
      std::string title = a.text("title");
      // The texts are captured by value because the binder's locals are gone by the time the
      // handler runs.
      return [this, id, title](AppState&) -> Result<Json> {
        // Counted in the handler, not in the binder, so `runs` stays at 0 when decoding fails.
        ++runs;
        return Json::array({id, title});
      };
    }));
    dispatcher.add(Command::sync("vault_create", [this](Args& a) -> SyncRun {
      std::optional<std::string> password = a.optional_text("password");
      return [this, password](AppState&) -> Result<Json> {
        ++runs;
        // Returns null when no password came, which lets a test see what the binder made of the
        // argument.
        return password ? Json(*password) : Json(nullptr);
      };
    }));
    dispatcher.add(Command::sync("vault_lock", [this](Args&) -> SyncRun {
      return [this](AppState&) -> Result<Json> {
        ++runs;
        return fail(AppError::vault_locked());
      };
    }));
    dispatcher.add(Command::sync("explodes", [](Args&) -> SyncRun {
      return [](AppState&) -> Result<Json> { throw std::runtime_error("boom"); };
    }));
    dispatcher.add(Command::async("vault_backup", [this](Args&) -> AsyncRun {
      // Keeps the reply beyond the call, so a test decides when the answer comes.
      return [this](AppState&, Reply reply) { pending.push_back(std::move(reply)); };
    }));
    dispatcher.add(Command::async("drops_reply", [](Args&) -> AsyncRun {
      // The reply is destroyed unused as soon as the handler returns.
      return [](AppState&, Reply) {};
    }));
  }

  // Suits only commands that answer before dispatch returns: the callback refers to the local
  // `answers`, so a reply kept for later would reach a dead vector. The test of `vault_backup`
  // therefore dispatches by itself.
  std::vector<Answer> call(std::string_view name, const Json& args) {
    std::vector<Answer> answers;
    bool accepted = dispatcher.dispatch(name, args, [&](Answer a) { answers.push_back(std::move(a)); });
    EXPECT_TRUE(accepted) << name;
    return answers;
  }

  AppState state{"/nonexistent"};
  Dispatcher dispatcher;
  int runs = 0;
  std::vector<Reply> pending;
};

// Names are matched with their case. A declined call returns false and leaves the callback alone,
// so the caller knows that no answer will follow.
TEST_F(DispatcherTest, UnknownNamesAreDeclined) {
  bool called = false;
  EXPECT_FALSE(dispatcher.dispatch("Vault_Lock", Json::object(), [&](Answer) { called = true; }));
  EXPECT_FALSE(dispatcher.dispatch("nope", Json::object(), [&](Answer) { called = true; }));
  EXPECT_FALSE(called);
}

TEST_F(DispatcherTest, SyncSuccessAndAppError) {
  // The undeclared `extra` key is ignored rather than refused.
  auto ok = call("conversation_rename", {{"conversationId", "c1"}, {"title", "Yeni"}, {"extra", 1}});
  ASSERT_EQ(ok.size(), 1u);
  EXPECT_TRUE(ok[0].ok);
  EXPECT_EQ(ok[0].value, Json::array({"c1", "Yeni"}));

  auto err = call("vault_lock", Json::object());
  ASSERT_EQ(err.size(), 1u);
  EXPECT_FALSE(err[0].ok);
  EXPECT_EQ(err[0].value, Json("Kasa kilitli. Önce kasayı açın."));
}

TEST_F(DispatcherTest, DecodingFailuresNameKeyAndCommandAndSkipTheHandler) {
  struct Case {
    Json args;
    std::string key;
    std::string reason;
  };
  // One row per way to fail: a missing key, a wrong type, null for a required text, and arguments
  // that are not an object. The last is reported under the first key the binder reads.
  const Case cases[] = {
      {{{"conversationId", "c1"}}, "title", "zorunlu anahtar eksik"},
      // Keys are decoded in the table's order: the first bad one is named.
      {Json::object(), "conversationId", "zorunlu anahtar eksik"},
      {{{"conversationId", 5}, {"title", "x"}}, "conversationId", "metin bekleniyordu, tam sayı geldi"},
      {{{"conversationId", "c1"}, {"title", nullptr}}, "title", "metin bekleniyordu, null geldi"},
      {Json::array({1, 2}), "conversationId", "argümanlar bir JSON nesnesi olmalı"},
  };
  for (const auto& c : cases) {
    auto answers = call("conversation_rename", c.args);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].ok);
    std::string text = answers[0].value.get<std::string>();
    // Only parts of the message are looked for, so its wording may change as long as the command,
    // the key and the reason stay in it.
    EXPECT_NE(text.find("`conversation_rename`"), std::string::npos) << text;
    EXPECT_NE(text.find("`" + c.key + "`"), std::string::npos) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
  }
  // None of the five calls got past its binder.
  EXPECT_EQ(runs, 0);
}

TEST_F(DispatcherTest, OptionalAbsentOrNullMeansNone) {
  // Arguments that are null as a whole count as empty, unlike the array in the test above.
  for (const Json& args : {Json::object(), Json{{"password", nullptr}}, Json(nullptr)}) {
    auto answers = call("vault_create", args);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].ok);
    EXPECT_TRUE(answers[0].value.is_null());
  }
  // Optional excuses absence and null, not a value of the wrong type.
  auto wrong = call("vault_create", {{"password", false}});
  EXPECT_FALSE(wrong[0].ok);
  EXPECT_EQ(call("vault_create", {{"password", ""}})[0].value, Json(""));
}

TEST_F(DispatcherTest, AsyncAnswersLaterExactlyOnce) {
  std::vector<Answer> answers;
  ASSERT_TRUE(dispatcher.dispatch("vault_backup", Json::object(), [&](Answer a) { answers.push_back(a); }));
  // The handler has run and stored its reply, but nothing is answered until that reply is called.
  EXPECT_TRUE(answers.empty());
  ASSERT_EQ(pending.size(), 1u);
  pending[0](Answer::success(Json("/tmp/yedek.orvanekasa")));
  // The second use must be ignored, so the first value stands.
  pending[0](Answer::success(Json("again")));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].value, Json("/tmp/yedek.orvanekasa"));
  // Destroying a reply that was already used must not add the answer given for lost replies. It is
  // cleared here while `answers`, which its callback refers to, still exists.
  pending.clear();
  EXPECT_EQ(answers.size(), 1u);
}

// The answer comes when the last hold on the reply is released, so a caller is not left waiting
// for a command that forgot to reply.
TEST_F(DispatcherTest, AsyncThatLosesItsReplyIsStillAnswered) {
  auto answers = call("drops_reply", Json::object());
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].ok);
  EXPECT_EQ(answers[0].value, Json(std::string(kUnansweredText)));
}

// The exception thrown in the handler must not leave dispatch; its text is carried in the failed
// answer.
TEST_F(DispatcherTest, InternalFaultIsAnsweredNotThrown) {
  auto answers = call("explodes", Json::object());
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].ok);
  EXPECT_NE(answers[0].value.get<std::string>().find("boom"), std::string::npos);
}

TEST(Dispatcher, RefusesCallsBeforeStateIsRegistered) {
  Dispatcher d;
  bool ran = false;
  d.add(Command::sync("vault_status", [&](Args&) -> SyncRun {
    return [&](AppState&) -> Result<Json> {
      ran = true;
      return Json(nullptr);
    };
  }));
  std::vector<Answer> answers;
  // Returns true although the command is refused: the name is known, so the call was accepted and
  // an answer is due.
  EXPECT_TRUE(d.dispatch("vault_status", Json::object(), [&](Answer a) { answers.push_back(a); }));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].ok);
  EXPECT_EQ(answers[0].value, Json(std::string(kNoStateText)));
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace orvane
