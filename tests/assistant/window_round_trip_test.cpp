// The round trip in the desktop window: a script run in the page (ORVANE_WINDOW_PROBE)
// copies a masked text through the shell's clipboard command and asks the connected
// chat-completions server through the window's bridge; this test reads the desktop's
// clipboard and what the server received.
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "assistant/chat_server.h"
#include "core/json.h"
#include "eventually.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as empty text, so the log can be polled before the child has
// created it.
std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The page's side: every call goes through the window's script-message handler.
std::string probe(const std::string& base) {
  // The script awaits at its top level and ends in a return, so it must run as the body of an
  // async function. The base address is spliced between single quotes and may not contain one. Any
  // failed call lands in out.error, so a result is returned either way.
  return R"js(
const ipc = window.webkit.messageHandlers.ipc;
const call = async (cmd, args = {}) => JSON.parse(await ipc.postMessage({ cmd, args }));
const out = {};
try {
  await call('vault_create', {});
  const id = await call('conversation_create', { title: 'Pencere' });
  await call('dictionary_add', { value: 'Zeynep Arslan', kind: 'kisi' });
  const sent = await call('masking_commit', { request: { conversationId: id, text: 'Zeynep Arslan için ihtarname yaz.' } });
  out.masked = sent.masked;
  await call('clipboard:write_text', { text: sent.masked });
  await call('assistant_connection_set', { connection: { enabled: true, baseUrl: ')js" +
         base + R"js(', model: 'test-model', apiKey: 'sk-window' } });
  const started = await call('assistant_send', { conversationId: id });
  let state = { version: 0, done: false };
  while (!state.done) state = await call('assistant_stream_next', { streamId: started.streamId, after: state.version });
  out.end = state;
  out.messages = await call('message_list', { conversationId: id });
} catch (e) {
  out.error = String(e && e.message !== undefined ? e.message : e);
}
return out;
)js";
}

using testing_support::eventually;

TEST(WindowRoundTrip, ClipboardAndStreamedAnswerThroughTheWindow) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display: run inside scripts/session.sh";
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  testing::ChatServer server;
  // The answer arrives in two pieces, with the placeholder whole in the first.
  server.push({.pieces = {"Sayın [KİŞİ_1], ", "ihtarname hazır."}});

  char pattern[] = "/tmp/orvane-assistant-window-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before the fork.
  std::ofstream(dir / "probe.js") << probe(server.base());
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::freopen((dir / "stderr.txt").c_str(), "w", stderr);
    setenv("ORVANE_WINDOW_PROBE", (dir / "probe.js").c_str(), 1);
    const std::string data = (dir / "data").string();
    execl(ORVANE_EXECUTABLE, ORVANE_EXECUTABLE, "--data-dir", data.c_str(), static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit leaves without running the test program's exit handlers a
    // second time in the child.
    _exit(127);
  }
  auto log = [&] { return read_text(dir / "stderr.txt"); };
  const bool answered = eventually([&] { return log().find("orvane: probe {") != std::string::npos; });
  std::string text = log();
  std::string clipboard;
  if (answered) {
    // Read while the window is still running, because under X11 the program that owns the
    // clipboard serves its content. The text returned is ours to free, and it is null when there
    // is none.
    gchar* held = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    if (held != nullptr) clipboard = held;
    g_free(held);
  }
  // The child is ended and reaped and its directory removed before the first assertion on the
  // outcome, since a failed ASSERT returns at once and would leave them behind.
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  fs::remove_all(dir);
  ASSERT_TRUE(answered) << text;

  auto at = text.find("orvane: probe {");
  // The marker without its brace is 14 characters, so the JSON starts at the brace. With the
  // marker at 0 and the newline at 50, 36 characters are parsed.
  Json out = Json::parse(text.substr(at + 14, text.find('\n', at) - at - 14));
  ASSERT_FALSE(out.contains("error") || out.contains("probeError")) << out.dump();
  EXPECT_EQ(out["masked"], "[KİŞİ_1] için ihtarname yaz.");
  EXPECT_EQ(clipboard, "[KİŞİ_1] için ihtarname yaz.");
  EXPECT_EQ(out["end"]["error"], nullptr) << out.dump();
  const Json& answer = out["messages"].back();
  EXPECT_EQ(answer["role"], "assistant");
  // The server sent the placeholder; the stored answer has the name back in its place.
  EXPECT_EQ(answer["content"], "Sayın Zeynep Arslan, ihtarname hazır.");
  auto seen = server.received();
  ASSERT_EQ(seen.size(), 1u);
  // Comparing the whole body shows that the request carried the placeholder and not the name.
  EXPECT_EQ(seen[0].body,
            R"({"model":"test-model","messages":[{"role":"user","content":"[KİŞİ_1] için ihtarname yaz."}],"stream":true})");
}

}  // namespace
}  // namespace orvane
