// The composer's marks in the desktop window: the program runs on a throwaway data
// directory with a page script (mark_draft.js and marks_probe.js) that creates a vault through the set-up
// screen, stores 10,000 names, types a 40,000-character draft and then one character at a
// time, and answers the composer's own measures of each update. Prints, per typed
// character: from the question until the marks are laid out on the page, the page's share
// of that, and from the question until the next frame begins (which adds the wait for the
// display's refresh). Needs a display: run inside scripts/session.sh (`make bench` does).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void report(const char* name, const Json& values) {
  std::vector<double> v = values.get<std::vector<double>>();
  if (v.empty()) return;
  std::sort(v.begin(), v.end());
  std::printf("  %-62s median %5.1f ms, max %5.1f ms over %zu updates\n", name, v[v.size() / 2], v.back(), v.size());
}

}  // namespace

int main() {
  if (std::getenv("DISPLAY") == nullptr) {
    std::fputs("bench_window_marks: no display (run inside scripts/session.sh)\n", stderr);
    return 1;
  }
  char pattern[] = "/tmp/orvane-bench-window-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path dir = pattern;
  // The page script: the draft's and names' script, then the probe.
  const fs::path probe = dir / "probe.js";
  std::ofstream(probe) << "const markDraft = " << read_text(MARK_DRAFT) << ";\n" << read_text(MARKS_PROBE);
  const pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    std::freopen((dir / "stderr.txt").c_str(), "w", stderr);
    setenv("ORVANE_WINDOW_PROBE", probe.c_str(), 1);
    const std::string data = (dir / "data").string();
    execl(ORVANE_EXECUTABLE, ORVANE_EXECUTABLE, "--data-dir", data.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The probe ends by closing the window, which ends the program.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  int status = 0;
  bool ended = false;
  while (!(ended = waitpid(pid, &status, WNOHANG) == pid) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  const std::string log = read_text(dir / "stderr.txt");
  fs::remove_all(dir);
  const auto at = log.find("orvane: probe {");
  if (at == std::string::npos) {
    std::fprintf(stderr, "bench_window_marks: the page script gave no answer\n%s", log.c_str());
    return 1;
  }
  const Json out = Json::parse(log.substr(at + 14, log.find('\n', at) - at - 14));
  if (out.contains("error") || out.contains("probeError")) {
    std::fprintf(stderr, "bench_window_marks: %s\n", out.dump().c_str());
    return 1;
  }
  std::printf("composer marks in the window, %d characters, 10,000 names, %d marks; first answer %.1f ms\n",
              out["characters"].get<int>(), out["marks"].get<int>(), out["first"].get<double>());
  std::puts("after one typed character (target: under one frame, 16.7 ms):");
  report("question to marks laid out on the page", out["laidOut"]);
  report("  of which the page's work (answer to marks laid out)", out["page"]);
  report("question to the next frame (adds the wait for the refresh)", out["frame"]);
  std::printf("the question alone through the window's bridge (%d characters, %d known names):\n",
              out["question"]["characters"].get<int>(), out["question"]["known"].get<int>());
  report("masking_spans round trip", out["roundTrip"]);
  report("the same with its arguments as an object, not JSON text", out["roundTripObject"]);
  report("for comparison, vault_status round trip", out["trivial"]);
  return 0;
}
