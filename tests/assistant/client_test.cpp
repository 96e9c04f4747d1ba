// The HTTP client against the local chat-completions server.
#include <glib.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "assistant/chat_client.h"
#include "assistant/chat_protocol.h"
#include "assistant/chat_server.h"
#include "assistant/connection.h"

namespace orvane::assistant {
namespace {

using testing::ChatScript;
using testing::ChatServer;

struct Run {
  std::vector<std::string> pieces;
  std::optional<StreamEnd> end;
  std::unique_ptr<ChatStream> stream;

  std::string text() const {
    std::string all;
    for (const auto& piece : pieces) all += piece;
    return all;
  }
};

const std::vector<ChatTurn> kTurns = {{"user", "[KİŞİ_1] için dilekçe"}};

std::unique_ptr<Run> start(const std::string& base, unsigned timeout = 30, std::string key = "sk-test") {
  auto run = std::make_unique<Run>();
  Run* raw = run.get();
  ChatRequest request{completions_url(base), std::move(key), request_body("test-model", kTurns, true)};
  run->stream = std::make_unique<ChatStream>(
      std::move(request),
      StreamCallbacks{[raw](std::string_view piece) { raw->pieces.emplace_back(piece); },
                      [raw](const StreamEnd& end) { raw->end = end; }},
      timeout);
  run->stream->start();
  return run;
}

void wait_end(Run& run) {
  while (!run.end) g_main_context_iteration(nullptr, TRUE);
}

TEST(ChatClient, StreamedAnswerArrivesPieceByPieceAndTheRequestIsExact) {
  ChatServer server;
  server.push({.pieces = {"Sayın ", "[KİŞİ_1]", "'in davası"}});
  auto run = start(server.base());
  wait_end(*run);
  EXPECT_EQ(run->end->kind, EndKind::Complete) << run->end->error;
  EXPECT_EQ(run->pieces, (std::vector<std::string>{"Sayın ", "[KİŞİ_1]", "'in davası"}));

  auto seen = server.received();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].path, "/v1/chat/completions");
  EXPECT_EQ(seen[0].headers["authorization"], "Bearer sk-test");
  EXPECT_EQ(seen[0].headers["content-type"], "application/json");
  EXPECT_EQ(seen[0].body, request_body("test-model", kTurns, true));
}

TEST(ChatClient, WholeJsonAnswerAndNoKeyMeansNoAuthorization) {
  ChatServer server;
  server.push({.mode = ChatScript::Mode::Json, .pieces = {"Tek parça yanıt"}});
  auto run = start(server.base(), 30, "");
  wait_end(*run);
  EXPECT_EQ(run->end->kind, EndKind::Complete);
  EXPECT_EQ(run->text(), "Tek parça yanıt");
  EXPECT_EQ(server.received().at(0).headers.count("authorization"), 0u);
}

TEST(ChatClient, StreamEndingWithFinishReasonButNoDoneIsComplete) {
  ChatServer server;
  server.push({.pieces = {"a", "b"}, .done_marker = false});
  auto run = start(server.base());
  wait_end(*run);
  EXPECT_EQ(run->end->kind, EndKind::Complete);
  EXPECT_EQ(run->text(), "ab");
}

struct StatusCase {
  unsigned status;
  std::string expected;
};

TEST(ChatClient, ErrorStatusesBecomeTurkishSentences) {
  const std::vector<StatusCase> cases = {
      {401, "Yapay zekâ sunucusu API anahtarını kabul etmedi (401). Ayarlar'daki anahtarı denetleyin. "
            "Sunucunun iletisi: Incorrect API key"},
      {429, "Yapay zekâ sunucusu istek sınırının aşıldığını bildirdi (429). Bir süre sonra yeniden deneyin. "
            "Sunucunun iletisi: Incorrect API key"},
      {500, "Yapay zekâ sunucusunda bir hata oluştu (HTTP 500). Sunucunun iletisi: Incorrect API key"},
      {404, "Yapay zekâ sunucusu isteği kabul etmedi (HTTP 404). Sunucunun iletisi: Incorrect API key"},
  };
  ChatServer server;
  for (const auto& c : cases) {
    server.push({.status = c.status, .error_message = "Incorrect API key"});
    auto run = start(server.base());
    wait_end(*run);
    EXPECT_EQ(run->end->kind, EndKind::Failed);
    EXPECT_EQ(run->end->error, c.expected);
    EXPECT_TRUE(run->pieces.empty());
  }
}

TEST(ChatClient, CutOffStreamKeepsWhatArrivedAndSaysSo) {
  ChatServer server;
  server.push({.pieces = {"Yarım ", "yanıt"}, .cut_off = true});
  auto run = start(server.base());
  wait_end(*run);
  EXPECT_EQ(run->end->kind, EndKind::Failed);
  EXPECT_EQ(run->end->error, texts::kCutOff);
  EXPECT_EQ(run->text(), "Yarım yanıt");
}

TEST(ChatClient, SilentServerTimesOut) {
  ChatServer server;
  server.push({.silent = true});
  auto run = start(server.base(), /*timeout=*/1);
  wait_end(*run);
  EXPECT_EQ(run->end->kind, EndKind::Failed);
  EXPECT_EQ(run->end->error, texts::kTimedOut);
}

TEST(ChatClient, SlowStreamGoesOnWhenTheServerDoes) {
  ChatServer server;
  server.push({.pieces = {"önce ", "sonra"}, .hold_after_first = true});
  auto run = start(server.base());
  while (run->pieces.empty()) g_main_context_iteration(nullptr, TRUE);
  EXPECT_FALSE(run->end);
  server.release();
  wait_end(*run);
  EXPECT_EQ(run->end->kind, EndKind::Complete);
  EXPECT_EQ(run->text(), "önce sonra");
}

TEST(ChatClient, StopEndsTheRequestAndClosesTheConnection) {
  ChatServer server;
  server.push({.pieces = {"ilk ", "hiç gelmeyen"}, .hold_after_first = true});
  auto run = start(server.base());
  while (run->pieces.empty()) g_main_context_iteration(nullptr, TRUE);
  run->stream->stop();
  wait_end(*run);
  EXPECT_EQ(run->end->kind, EndKind::Stopped);
  EXPECT_EQ(run->text(), "ilk ");
  server.wait_client_closed();
}

#if !defined(__SANITIZE_ADDRESS__)
// The peak of the process's resident memory since `reset_peak` (Linux), in MiB. Not in a
// sanitizer build, whose quarantine keeps freed memory resident on purpose.
void reset_peak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}
long peak_mib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6)) / 1024;
  }
  return -1;
}
#endif

TEST(ChatClient, AnAnswerThatNeverEndsStopsAtItsBound) {
  using Flood = ChatScript::Flood;
  struct Case {
    const char* what;
    Flood flood;
    std::size_t most_text;  // the most the client may hand on
    std::string_view error;
  };
  const std::string error_500 = status_text(500, "");
  const Case cases[] = {
      {"a JSON answer", Flood::JsonBody, 0, texts::kTooLong},
      {"a stream of events", Flood::Events, kMaxAnswerText, texts::kTooLong},
      {"one endless line", Flood::Line, 0, texts::kTooLong},
      {"an error body", Flood::ErrorBody, 0, error_500},
  };
  ChatServer server;
  for (const Case& c : cases) {
    server.push({.flood = c.flood});
#if !defined(__SANITIZE_ADDRESS__)
    reset_peak();
    const long before = peak_mib();
#endif
    auto run = start(server.base());
    wait_end(*run);
    EXPECT_EQ(run->end->kind, EndKind::Failed) << c.what;
    EXPECT_EQ(run->end->error, c.error) << c.what;
    EXPECT_LE(run->text().size(), c.most_text) << c.what;
    if (c.most_text > 0) {
      EXPECT_GT(run->text().size(), c.most_text - 100'000) << c.what << ": the part that came is kept";
    }
#if !defined(__SANITIZE_ADDRESS__)
    // The bounds hold what is kept (4 MiB of text at most, here kept twice: by the test
    // and by the client's pieces) far under this; without them these grow by gigabytes.
    EXPECT_LT(peak_mib() - before, 64) << c.what;
#endif
    server.wait_client_closed();
  }
}

TEST(ChatClient, ARedirectIsNotFollowed) {
  ChatServer elsewhere;
  ChatServer server;
  server.push({.redirect_to = completions_url(elsewhere.base())});
  auto run = start(server.base());
  wait_end(*run);
  EXPECT_EQ(run->end->kind, EndKind::Failed);
  EXPECT_EQ(run->end->error, status_text(302, ""));
  EXPECT_NE(run->end->error.find("yönlendirdi"), std::string::npos);
  EXPECT_TRUE(elsewhere.received().empty());
}

TEST(ChatClient, NothingListeningIsNoNetwork) {
  auto run = start("http://127.0.0.1:" + std::to_string(testing::closed_port()) + "/v1");
  wait_end(*run);
  EXPECT_EQ(run->end->kind, EndKind::Failed);
  EXPECT_EQ(run->end->error, texts::kNoNetwork);
}

}  // namespace
}  // namespace orvane::assistant
