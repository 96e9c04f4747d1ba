// The request path both shells use: bytes in, one response out, with the same texts
// whichever shell carries the call, and vault work on the worker with answers on the loop.
#include "core/request.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "core/worker.h"

namespace orvane {
namespace {

TEST(ReadArguments, Bodies) {
  EXPECT_EQ(read_arguments("").value(), Json::object());
  EXPECT_EQ(read_arguments(" \r\n").value(), Json::object());
  EXPECT_EQ(read_arguments(R"({"title":"Dava","n":1})")->dump(), R"({"title":"Dava","n":1})");
  // Escaped text is fine, including escaped non-ASCII.
  EXPECT_EQ((*read_arguments(R"({"a":"\u0130stanbul"})"))["a"], "İstanbul");
  const std::string bad[] = {
      "[]", "\"x\"", "null", "1", "{", R"({"a":1}x)", "{\"a\":\"\xff\"}", "{\"a\":\"\xc3\"}",
      "{\"a\":\"\xed\xa0\x80\"}",  // an encoded surrogate is not UTF-8
      R"({"a":"\ud800"})",         // nor is an escaped lone one
      std::string("{\"a\":\"x\0\"}", 9),
  };
  for (const std::string& body : bad) {
    auto read = read_arguments(body);
    ASSERT_FALSE(read.has_value()) << body;
    EXPECT_EQ(read.error().kind, Response::Kind::unreadable);
    EXPECT_EQ(read.error().text, kMalformedBodyText);
  }
}

TEST(ReadArguments, NestingIsBoundedBeforeParsing) {
  auto nested = [](std::size_t depth) {
    return R"({"kind":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
  };
  EXPECT_TRUE(read_arguments(nested(kMaxJsonDepth)).has_value());
  for (std::size_t depth : {kMaxJsonDepth + 1, std::size_t{1'000'000}}) {
    auto read = read_arguments(nested(depth));
    ASSERT_FALSE(read.has_value()) << depth;
    EXPECT_EQ(read.error().text, kTooDeepText);
  }
  // Brackets inside texts (escaped quotes included) are not nesting.
  std::string quoted = R"({"a":"\")" + std::string(500, '[') + "\"}";
  EXPECT_TRUE(read_arguments(quoted).has_value());
  EXPECT_EQ(json_depth(R"([{"a":"]}"},[[]]])"), 3u);
}

TEST(WireJson, InvalidUtf8IsReplacedNeverThrown) {
  EXPECT_EQ(wire_json(Json{{"path", std::string("/tmp/\xff.db")}}), "{\"path\":\"/tmp/\xEF\xBF\xBD.db\"}");
  EXPECT_EQ(valid_utf8("a\xc3z\xe2\x82"), "a\xEF\xBF\xBDz\xEF\xBF\xBD");
  EXPECT_EQ(valid_utf8("İyi"), "İyi");
}

TEST(Wipe, ClearsTextsAndJson) {
  std::string secret = "çok gizli bir parola, yeterince uzun ki yığında dursun";
  const char* buffer = secret.data();
  const std::size_t size = secret.size();
  wipe(secret);
  EXPECT_TRUE(secret.empty());
  // The buffer is still the text's own (clear keeps it), so reading it is defined.
  EXPECT_EQ(std::string(buffer, size), std::string(size, '\0'));

  Json args = {{"password", "parola-parola-parola-parola"}, {"list", {"bir", {{"k", "iki"}}}}};
  // A value's own text is wiped in place (as above) before the value lets it go, so its
  // buffer cannot be read afterwards; what stays observable is that nothing is left.
  wipe(args["password"]);
  EXPECT_TRUE(args["password"].is_null());
  EXPECT_EQ(args["list"][0], "bir");
  wipe(args);
  EXPECT_TRUE(args.is_null());
}

// A table shaped like the program's, plus the faults the path must turn into texts.
class RequestPathTest : public testing::Test {
 protected:
  void SetUp() override {
    dispatcher.set_state(&state);
    dispatcher.add(Command::sync("conversation_create", [this](Args& a) -> SyncRun {
      std::string title = a.text("title");
      return [this, title](AppState&) -> Result<Json> {
        ran_on.push_back(std::this_thread::get_id());
        return Json(title);
      };
    }));
    dispatcher.add(Command::sync("bad_bytes", [](Args&) -> SyncRun {
      return [](AppState&) -> Result<Json> { return Json{{"path", std::string("/tmp/\xff")}}; };
    }));
    dispatcher.add(Command::sync("bad_bytes_error", [](Args&) -> SyncRun {
      return [](AppState&) -> Result<Json> { return fail(AppError::io(std::string("/tmp/\xfe yok"))); };
    }));
    // A decoder that trips over the JSON library's own type check.
    dispatcher.add(Command::sync("dictionary_add", [](Args& a) -> SyncRun {
      int kind = a.value<int>("kind", [](const Json& j) -> Decoded<int> { return j.get<int>(); });
      return [kind](AppState&) -> Result<Json> { return Json(kind); };
    }));
    dispatcher.add(Command::async("window:zoom", [](Args&) -> AsyncRun {
      return [](AppState&, Reply reply) { reply(Answer::success(nullptr)); };
    }));
  }

  std::vector<Response> call(std::string_view name, std::string body) {
    std::vector<Response> out;
    RequestPath path(dispatcher);
    path.handle(name, std::move(body), [&](Response r) { out.push_back(std::move(r)); });
    return out;
  }

  AppState state{"/nonexistent"};
  Dispatcher dispatcher;
  std::vector<std::thread::id> ran_on;
};

TEST_F(RequestPathTest, OneVocabularyOfRefusals) {
  struct Case {
    std::string name;
    std::string body;
    Response::Kind kind;
    std::string text;
  };
  const std::string deep = R"({"value":"Ali","kind":)" + std::string(1'000'000, '[') + "}";
  const Case cases[] = {
      {"conversation_create", R"({"title":"Dava"})", Response::Kind::ok, ""},
      {"conversation_create", "", Response::Kind::refused,
       "`conversation_create` komutunun `title` argümanı geçersiz: zorunlu anahtar eksik"},
      {"conversation_create", R"({"title":5})", Response::Kind::refused,
       "`conversation_create` komutunun `title` argümanı geçersiz: metin bekleniyordu, tam sayı geldi"},
      {"conversation_create", "{\"title\":", Response::Kind::unreadable, std::string(kMalformedBodyText)},
      {"conversation_create", "[1]", Response::Kind::unreadable, std::string(kMalformedBodyText)},
      {"dictionary_add", deep, Response::Kind::unreadable, std::string(kTooDeepText)},
      {"dictionary_add", R"({"kind":"kisi"})", Response::Kind::refused, std::string(kWrongJsonTypeText)},
      {"vault_destroy", "{}", Response::Kind::unknown, "bilinmeyen komut: vault_destroy"},
      {"", "{}", Response::Kind::refused, std::string(kNoCommandText)},
      // A name that is not UTF-8 comes back repaired.
      {"yok\xff", "{}", Response::Kind::unknown, "bilinmeyen komut: yok\xEF\xBF\xBD"},
      {"bad_bytes_error", "", Response::Kind::refused, "Dosya hatası: /tmp/\xEF\xBF\xBD yok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.body.substr(0, 40));
    auto responses = call(c.name, c.body);
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].kind, c.kind);
    EXPECT_EQ(responses[0].text, c.text);
    EXPECT_EQ(responses[0].text.find("json.exception"), std::string::npos);
    // The wire form is the text as a JSON string, or the result.
    Json wire = Json::parse(responses[0].json);
    if (c.kind == Response::Kind::ok) {
      EXPECT_EQ(wire, "Dava");
    } else {
      EXPECT_EQ(wire, c.text);
    }
  }
}

TEST_F(RequestPathTest, ResultsWithInvalidUtf8AreReplaced) {
  auto responses = call("bad_bytes", "");
  ASSERT_EQ(responses.size(), 1u);
  EXPECT_TRUE(responses[0].ok());
  EXPECT_EQ(responses[0].json, "{\"path\":\"/tmp/\xEF\xBF\xBD\"}");
}

// The loop of a shell, played by the test thread: work posted to it waits until drained.
struct FakeLoop {
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<std::function<void()>> work;

  void post(std::function<void()> job) {
    std::lock_guard lock(mutex);
    work.push_back(std::move(job));
    posted.notify_one();
  }
  // Runs posted work until `done` holds (bounded by the number of calls made).
  template <class Done>
  void run_until(Done done) {
    while (!done()) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex);
        posted.wait(lock, [&] { return !work.empty(); });
        job = std::move(work.front());
        work.pop_front();
      }
      job();
    }
  }
};

TEST_F(RequestPathTest, WorkerRunsVaultCommandsInOrderAndAnswersOnTheLoop) {
  Worker worker;
  FakeLoop loop;
  RequestPath path(dispatcher, Threads{[&](std::function<void()> job) { worker.post(std::move(job)); },
                                       [&](std::function<void()> job) { loop.post(std::move(job)); }});
  std::vector<std::string> answers;
  std::vector<std::thread::id> answered_on;
  for (int i = 0; i < 20; ++i) {
    path.handle("conversation_create", R"({"title":")" + std::to_string(i) + "\"}", [&](Response r) {
      answers.push_back(Json::parse(r.json).get<std::string>());
      answered_on.push_back(std::this_thread::get_id());
    });
  }
  // Shell commands stay on the caller's thread and answer at once.
  bool zoomed = false;
  path.handle("window:zoom", "", [&](Response r) { zoomed = r.ok(); });
  EXPECT_TRUE(zoomed);
  // Refusals before any work answer at once too.
  bool refused = false;
  path.handle("yok", "", [&](Response r) { refused = r.kind == Response::Kind::unknown; });
  EXPECT_TRUE(refused);

  loop.run_until([&] { return answers.size() == 20; });
  for (int i = 0; i < 20; ++i) EXPECT_EQ(answers[static_cast<std::size_t>(i)], std::to_string(i));
  for (auto id : answered_on) EXPECT_EQ(id, std::this_thread::get_id());
  ASSERT_EQ(ran_on.size(), 20u);
  for (auto id : ran_on) EXPECT_NE(id, std::this_thread::get_id());
  worker.stop();
}

TEST(Worker, StopWaitsForTheJobInHandAndRefusesLaterJobs) {
  std::mutex mutex;
  std::condition_variable cv;
  bool started = false;
  bool release = false;
  bool finished = false;
  Worker worker;
  worker.post([&] {
    std::unique_lock lock(mutex);
    started = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
    finished = true;
  });
  {
    std::unique_lock lock(mutex);
    cv.wait(lock, [&] { return started; });
  }
  std::thread stopper([&] { worker.stop(); });
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  cv.notify_all();
  stopper.join();
  EXPECT_TRUE(finished);
  bool late = false;
  worker.post([&] { late = true; });
  worker.stop();
  EXPECT_FALSE(late);
}

}  // namespace
}  // namespace orvane
