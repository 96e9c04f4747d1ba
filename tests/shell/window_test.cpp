// The program's window under the session's X server: it starts on a throwaway data
// directory, paints the page, stays the only instance when started again, brings its
// window back, and ends cleanly when asked to quit.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "eventually.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::json;

struct Ran {
  int status = -1;
  std::string output;
};

// Runs a shell command and returns its exit status and its standard output and error.
Ran run(const std::string& command) {
  Ran ran;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return ran;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) ran.output.append(buffer, n);
  int status = pclose(pipe);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

using orvane::testing_support::eventually;

const std::string kProgram = ORVANE_EXECUTABLE;
const std::string kTitle = "Orvane AI Masaüstü";

std::vector<std::string> visible_windows() {
  Ran ran = run("xdotool search --onlyvisible --name '^" + kTitle + "$'");
  std::vector<std::string> ids;
  std::istringstream lines(ran.output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) ids.push_back(line);
  }
  return ids;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display: run inside scripts/session.sh";
    char pattern[] = "/tmp/orvane-window-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Starts the program in the background; its standard error goes to a file. With a
  // probe script, the window runs it in the page once loaded and logs its result.
  void start(bool without_session_bus = false, const std::string& probe = "") {
    fs::path probe_file = dir_ / "probe.js";
    if (!probe.empty()) std::ofstream(probe_file) << probe;
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      std::string err = (dir_ / "stderr.txt").string();
      std::freopen(err.c_str(), "w", stderr);
      setenv("ORVANE_STARTUP_TRACE", "1", 1);
      if (without_session_bus) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
      if (!probe.empty()) setenv("ORVANE_WINDOW_PROBE", probe_file.c_str(), 1);
      std::string data = (dir_ / "data").string();
      execl(kProgram.c_str(), kProgram.c_str(), "--data-dir", data.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  std::string log() { return read_file(dir_ / "stderr.txt"); }

  // Waits for the program to end; its exit status, or -1 if it did not end.
  int wait_for_exit() {
    int status = 0;
    bool ended = eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, 60s);
    if (!ended) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir_;
  pid_t pid_ = -1;
};

TEST_F(WindowTest, OneWindowShowsThePageAndASecondLaunchBringsItBack) {
  start();
  ASSERT_TRUE(eventually([&] { return log().find("orvane: painted") != std::string::npos; }))
      << log();
  ASSERT_TRUE(eventually([] { return visible_windows().size() == 1; })) << run("xdotool search --name .").output;
  std::string window = visible_windows().front();

  // The page has painted: the window shows more than one flat colour.
  fs::path shot = dir_ / "window.png";
  ASSERT_EQ(run("import -window " + window + " " + shot.string()).status, 0);
  Ran colours = run("identify -format %k " + shot.string());
  ASSERT_EQ(colours.status, 0) << colours.output;
  EXPECT_GT(std::stoi(colours.output), 16) << "the window is one flat colour";


  // A second launch hands over to the running instance and ends without a window.
  std::string second = "timeout 60 " + kProgram + " --data-dir " + (dir_ / "data").string();
  Ran again = run(second);
  EXPECT_EQ(again.status, 0) << again.output;
  EXPECT_EQ(visible_windows().size(), 1u);

  // A hidden window comes back on the next launch.
  ASSERT_EQ(run("timeout 20 xdotool windowunmap --sync " + window).status, 0);
  ASSERT_TRUE(eventually([] { return visible_windows().empty(); }, 10s));
  EXPECT_EQ(run(second).status, 0);
  EXPECT_TRUE(eventually([] { return visible_windows().size() == 1; }, 30s));

  // Quitting ends the process cleanly.
  Ran quit = run("gapplication action com.orvane.masaustu quit");
  ASSERT_EQ(quit.status, 0) << quit.output;
  EXPECT_EQ(wait_for_exit(), 0) << log();
  EXPECT_TRUE(visible_windows().empty());
}

// Real calls through the page's script-message handler: malformed messages, arguments as
// JSON text and as an object, an unknown command, the window's own calls, a refused
// navigation and permission, a reply that had invalid UTF-8, and keys typed while a 15 MB
// masking run is under way.
const char* const kBridgeProbe = R"js(
const ipc = window.webkit.messageHandlers.ipc;
const call = async (message) => {
  try { return { ok: JSON.parse(await ipc.postMessage(message)) }; }
  catch (e) { return { err: String(e && e.message !== undefined ? e.message : e) }; }
};
const out = {};
out.notAnObject = await call(42);
out.noName = await call({ args: {} });
out.argsNotAnObject = await call({ cmd: 'conversation_create', args: [1] });
let deep = 'kisi';
for (let i = 0; i < 100; i++) deep = [deep];
out.tooDeep = await call({ cmd: 'dictionary_add', args: { value: 'Ali', kind: deep } });
out.unknown = await call({ cmd: 'vault_destroy', args: {} });
out.loneSurrogate = await call({ cmd: 'yok\uD800' });
out.missingKey = await call({ cmd: 'conversation_create', args: {} });
out.zoom = await call({ cmd: 'window:zoom' });
out.unzoom = await call({ cmd: 'window:zoom' });
out.drag = await call({ cmd: 'window:start_drag' });
out.permission = await Notification.requestPermission();
const page = location.href;
location.href = 'https://example.invalid/';
out.status = await call({ cmd: 'vault_status' });
out.stayed = location.href === page;

await call({ cmd: 'vault_create', args: { password: 'pencere parolası' } });
const id = (await call({ cmd: 'conversation_create', args: { title: 'Büyük' } })).ok;
out.argsAsText = await call({ cmd: 'conversation_create', args: JSON.stringify({ title: 'Metin olarak' }) });
out.argsEmptyText = await call({ cmd: 'conversation_create', args: '' });
out.argsCutText = await call({ cmd: 'conversation_create', args: '{"title":' });
const text = 'Müvekkil Ayşe Kaya, TCKN 10000000146, dilekçe ekte. '.repeat(300000);
let keys = 0;
let committing = false;
document.addEventListener('keydown', () => { if (committing) keys++; }, true);
committing = true;
const commit = await call({ cmd: 'masking_commit', args: { request: { conversationId: id, text } } });
committing = false;
out.textBytes = new TextEncoder().encode(text).length;
out.commitOk = commit.ok !== undefined && commit.ok.masked.includes('[KİŞİ_1]');
out.commitErr = commit.err;
out.keysDuringCommit = keys;
setTimeout(() => ipc.postMessage({ cmd: 'window:close' }), 0);
return out;
)js";

TEST_F(WindowTest, PageCallsGoThroughTheRequestPath) {
  start(false, kBridgeProbe);
  ASSERT_TRUE(eventually([&] { return log().find("orvane: probe started") != std::string::npos; })) << log();
  ASSERT_TRUE(eventually([] { return visible_windows().size() == 1; }));
  std::string window = visible_windows().front();
  // Keys go to the window until the probe answers; those typed while the masking run
  // is under way reach the page only if the window's loop is free.
  const std::string type = "xdotool windowfocus " + window + " key --delay 20 a b c d e f g h 2>/dev/null";
  auto result_at = [&] { return log().find("orvane: probe {"); };
  for (int round = 0; round < 5000 && result_at() == std::string::npos; ++round) run(type);
  std::string text = log();
  auto at = text.find("orvane: probe {");
  ASSERT_NE(at, std::string::npos) << text;
  std::string line = text.substr(at + 14, text.find('\n', at) - at - 14);
  Json out = Json::parse(line);

  const std::string malformed = "istek gövdesi geçerli bir JSON nesnesi değil";
  EXPECT_EQ(out["notAnObject"]["err"], "geçersiz istek: {cmd, args} nesnesi bekleniyordu") << line;
  EXPECT_EQ(out["noName"]["err"], "geçersiz istek: komut adı yok");
  EXPECT_EQ(out["argsNotAnObject"]["err"], malformed);
  // The page sends its arguments as JSON text; an object is taken too.
  EXPECT_TRUE(out["argsAsText"]["ok"].is_string()) << line;
  EXPECT_EQ(out["argsEmptyText"]["err"], malformed);
  EXPECT_EQ(out["argsCutText"]["err"], malformed);
  EXPECT_EQ(out["tooDeep"]["err"], "istek gövdesi çok derin iç içe geçmiş; en çok 64 düzey kabul edilir");
  EXPECT_EQ(out["unknown"]["err"], "bilinmeyen komut: vault_destroy");
  // A lone surrogate has no UTF-8 form: the answer still arrives, as well-formed text
  // (the line parsed as JSON above). Bytes that are not UTF-8 in a core answer are
  // replaced by the request path itself (tests/core/request_test.cpp).
  EXPECT_TRUE(out["loneSurrogate"]["err"].get<std::string>().starts_with("bilinmeyen komut: yok")) << line;
  EXPECT_EQ(out["missingKey"]["err"],
            "`conversation_create` komutunun `title` argümanı geçersiz: zorunlu anahtar eksik");
  for (const char* shell_call : {"zoom", "unzoom", "drag"}) {
    EXPECT_TRUE(out[shell_call].contains("ok")) << shell_call << " " << line;
  }
  EXPECT_EQ(out["permission"], "denied");
  EXPECT_EQ(out["stayed"], true);
  EXPECT_EQ(out["status"]["ok"]["exists"], false);
  EXPECT_GE(out["textBytes"].get<long>(), 15'000'000);
  EXPECT_EQ(out["commitOk"], true) << line;
  EXPECT_GT(out["keysDuringCommit"].get<int>(), 0) << "the window took no keys during the masking run";

  // The probe's last call closed the window, which ends the program.
  EXPECT_EQ(wait_for_exit(), 0) << log();
  EXPECT_TRUE(visible_windows().empty());
}

// The window's chrome is the desktop's: a header bar with the title and the system's
// buttons. The page draws no window buttons of its own, and the header bar's close
// button (at its right end) ends the program.
const char* const kChromeProbe = R"js(
for (let i = 0; i < 1200 && !document.querySelector('.window-card, .workspace'); i++) {
  await new Promise((resolve) => setTimeout(resolve, 50));
}
const labels = ['Pencereyi kapat', 'Simge durumuna küçült', 'Yakınlaştır'];
return {
  screen: document.querySelector('.card-titlebar__title')?.textContent ?? null,
  drawnButtons: document.querySelectorAll('.window-buttons').length +
    [...document.querySelectorAll('button')].filter((b) => labels.includes(b.getAttribute('aria-label'))).length,
};
)js";

TEST_F(WindowTest, ChromeIsTheDesktopsHeaderBar) {
  start(false, kChromeProbe);
  ASSERT_TRUE(eventually([&] { return log().find("orvane: probe {") != std::string::npos; })) << log();
  std::string text = log();
  auto at = text.find("orvane: probe {");
  Json out = Json::parse(text.substr(at + 14, text.find('\n', at) - at - 14));
  EXPECT_EQ(out["screen"], "Kasa Kurulumu") << out.dump();
  EXPECT_EQ(out["drawnButtons"], 0) << out.dump();

  ASSERT_TRUE(eventually([] { return visible_windows().size() == 1; }));
  const std::string window = visible_windows().front();
  Ran geometry = run("xdotool getwindowgeometry --shell " + window);
  auto width_at = geometry.output.find("WIDTH=");
  ASSERT_NE(width_at, std::string::npos) << geometry.output;
  const int width = std::stoi(geometry.output.substr(width_at + 6));
  // The header bar is 46 px high; its close button is the last one at its right end.
  Ran click = run("xdotool mousemove --window " + window + " " + std::to_string(width - 23) + " 23 click 1");
  ASSERT_EQ(click.status, 0) << click.output;
  EXPECT_EQ(wait_for_exit(), 0) << log();
  EXPECT_TRUE(visible_windows().empty());
}

// A laptop screen of 1280 x 800: its own X server for this test, so the work area is that
// size. The window opens at 90 % of it and may shrink to about 900 x 600; the size and
// the maximised state it is left in come back at the next start. The header bar's menu
// holds Ayarlar (which opens the page's panel), Klavye kısayolları, Hakkında and Çıkış.

class SmallScreenTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped()) return;
    for (int n = 150; n < 200 && display_.empty(); ++n) {
      if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
      xvfb_ = fork();
      ASSERT_GE(xvfb_, 0);
      if (xvfb_ == 0) {
        std::freopen("/dev/null", "w", stderr);
        execlp("Xvfb", "Xvfb", (":" + std::to_string(n)).c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
      }
      display_ = ":" + std::to_string(n);
      ASSERT_TRUE(eventually([&] { return fs::exists("/tmp/.X11-unix/X" + std::to_string(n)); }, 10s));
    }
    ASSERT_FALSE(display_.empty());
    setenv("DISPLAY", display_.c_str(), 1);
  }
  void TearDown() override {
    WindowTest::TearDown();
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
  }
  struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
  };
  // What is seen of the window: its X window less the frame GTK draws around it for
  // shadows and resizing (_GTK_FRAME_EXTENTS: left, right, top, bottom).
  Geometry geometry(const std::string& window) {
    Ran shell = run("xdotool getwindowgeometry --shell " + window);
    auto value = [&](const std::string& key) {
      auto at = shell.output.find(key + "=");
      return at == std::string::npos ? -1 : std::stoi(shell.output.substr(at + key.size() + 1));
    };
    Geometry g{value("X"), value("Y"), value("WIDTH"), value("HEIGHT")};
    Ran frame = run("xprop -id " + window + " _GTK_FRAME_EXTENTS");
    int left = 0, right = 0, top = 0, bottom = 0;
    auto at = frame.output.find("= ");
    if (at != std::string::npos &&
        std::sscanf(frame.output.c_str() + at, "= %d, %d, %d, %d", &left, &right, &top, &bottom) == 4) {
      g.x += left;
      g.y += top;
      g.width -= left + right;
      g.height -= top + bottom;
    }
    return g;
  }
  void quit() {
    ASSERT_EQ(run("gapplication action com.orvane.masaustu quit").status, 0);
    EXPECT_EQ(wait_for_exit(), 0) << log();
  }

  std::string display_;
  pid_t xvfb_ = -1;
};

TEST_F(SmallScreenTest, WindowFitsALaptopScreenAndKeepsItsSize) {
  start();
  ASSERT_TRUE(eventually([&] { return log().find("orvane: painted") != std::string::npos; })) << log();
  ASSERT_TRUE(eventually([] { return visible_windows().size() == 1; }));
  std::string window = visible_windows().front();
  Geometry first = geometry(window);
  // 90 % of 1280 x 800, wholly on the screen: the close button and the composer are in view.
  // (The frame GTK draws without a compositor adds a few pixels.)
  EXPECT_NEAR(first.width, 1152, 16) << first.width << "x" << first.height;
  EXPECT_NEAR(first.height, 720, 16) << first.width << "x" << first.height;
  EXPECT_LE(first.x + first.width, 1280);
  EXPECT_LE(first.y + first.height, 800);

  // It may be made as small as about 900 x 600.
  Ran hints = run("xprop -id " + window + " WM_NORMAL_HINTS");
  int min_w = 0, min_h = 0;
  auto at = hints.output.find("minimum size: ");
  ASSERT_NE(at, std::string::npos) << hints.output;
  ASSERT_EQ(std::sscanf(hints.output.c_str() + at, "minimum size: %d by %d", &min_w, &min_h), 2);
  EXPECT_NEAR(min_w, 900, 20);
  EXPECT_NEAR(min_h, 600, 20);

  // A size the user gives it comes back at the next start.
  ASSERT_EQ(run("xdotool windowsize --sync " + window + " 1010 660").status, 0);
  Geometry resized;
  ASSERT_TRUE(eventually([&] { return (resized = geometry(window)).width < 1100; }, 10s));
  quit();
  EXPECT_NE(read_file(dir_ / "data" / "window.ini").find("buyutulmus=false"), std::string::npos)
      << read_file(dir_ / "data" / "window.ini");
  start();
  ASSERT_TRUE(eventually([] { return visible_windows().size() == 1; }));
  Geometry again = geometry(visible_windows().front());
  EXPECT_EQ(again.width, resized.width);
  EXPECT_EQ(again.height, resized.height);
  quit();

  // So does the maximised state: the window asks to open maximised.
  std::string remembered = read_file(dir_ / "data" / "window.ini");
  auto flag = remembered.find("buyutulmus=false");
  ASSERT_NE(flag, std::string::npos) << remembered;
  remembered.replace(flag, 16, "buyutulmus=true");
  std::ofstream(dir_ / "data" / "window.ini") << remembered;
  start();
  ASSERT_TRUE(eventually([] { return visible_windows().size() == 1; }));
  EXPECT_NE(run("xprop -id " + visible_windows().front() + " _NET_WM_STATE").output.find("MAXIMIZED_HORZ"),
            std::string::npos);
  quit();
}

// Ayarlar in the header bar's menu opens the page's settings panel; the page draws no
// strip of its own under the header bar.
TEST_F(SmallScreenTest, MenuOpensTheSettingsPanel) {
  const char* probe = R"js(
const ipc = window.webkit.messageHandlers.ipc;
const status = JSON.parse(await ipc.postMessage({ cmd: 'vault_status', args: {} }));
if (!status.exists) {
  await ipc.postMessage({ cmd: 'vault_create', args: {} });
  await ipc.postMessage({ cmd: 'vault_confirm_recovery_phrase', args: {} });
  return 'created';
}
for (let i = 0; i < 600 && !document.querySelector('.workspace'); i++) await new Promise((r) => setTimeout(r, 50));
const strip = document.querySelectorAll('.workspace-titlebar').length;
console.log('orvane-ready');
for (let i = 0; i < 600 && !document.querySelector('[role=dialog][aria-label=Ayarlar]'); i++) {
  await new Promise((r) => setTimeout(r, 50));
}
return { strip, settings: document.querySelector('[role=dialog][aria-label=Ayarlar]') !== null };
)js";
  start(false, probe);
  ASSERT_TRUE(eventually([&] { return log().find("orvane: probe \"created\"") != std::string::npos; }, 60s)) << log();
  quit();
  start(false, probe);
  ASSERT_TRUE(eventually([&] { return log().find("orvane: probe started") != std::string::npos; }, 60s)) << log();
  std::string line;
  ASSERT_TRUE(eventually([&] {
    run("gapplication action com.orvane.masaustu settings");
    const std::string text = log();
    auto at = text.find("orvane: probe {");
    if (at == std::string::npos) return false;
    line = text.substr(at + 14, text.find('\n', at) - at - 14);
    return true;
  }, 60s)) << log();
  Json out = Json::parse(line);
  EXPECT_EQ(out["strip"], 0) << line;
  EXPECT_EQ(out["settings"], true) << line;
  quit();
}

TEST_F(WindowTest, WithoutASessionBusTheProgramRunsAlone) {
  start(/*without_session_bus=*/true);
  ASSERT_TRUE(eventually([&] { return log().find("orvane: painted") != std::string::npos; })) << log();
  EXPECT_TRUE(eventually([] { return visible_windows().size() == 1; }));
  int status = 0;
  EXPECT_EQ(waitpid(pid_, &status, WNOHANG), 0) << "the program ended: " << log();
}

TEST_F(WindowTest, DataDirectoryTakenByAFileStopsTheStart) {
  fs::path taken = dir_ / "taken";
  std::ofstream(taken) << "not a directory";
  Ran ran = run("timeout 60 " + kProgram + " --data-dir " + taken.string());
  EXPECT_NE(ran.status, 0);
  EXPECT_NE(ran.output.find("Dosya hatası: "), std::string::npos) << ran.output;
  EXPECT_TRUE(visible_windows().empty());
}

TEST_F(WindowTest, ServeOnTheWindowsDataDirectoryIsRefused) {
  // One process per data directory across the two ways in: with the window running,
  // `orvane serve` on its directory leaves at once (a serve that started would be ended
  // by `timeout` with 124).
  start();
  ASSERT_TRUE(eventually([&] { return log().find("orvane: painted") != std::string::npos; })) << log();
  Ran serve = run("timeout 60 " + kProgram + " serve --port 0 --data-dir " + (dir_ / "data").string() + " </dev/null");
  EXPECT_EQ(serve.status, 1) << serve.output;
  EXPECT_NE(serve.output.find("Bu veri klasörünü başka bir Orvane penceresi ya da `orvane serve` kullanıyor"),
            std::string::npos)
      << serve.output;
  int status = 0;
  EXPECT_EQ(waitpid(pid_, &status, WNOHANG), 0) << "the window ended: " << log();
}

TEST_F(WindowTest, UnknownOptionsAreRefused) {
  Ran ran = run("timeout 60 " + kProgram + " --no-such-option");
  EXPECT_EQ(ran.status, 2);
  EXPECT_NE(ran.output.find("--no-such-option"), std::string::npos) << ran.output;
}

}  // namespace
