// Cold start to first paint, and resident memory after it, of the program's window and
// of a bare WebKitGTK window on an empty page (the floor of this stack).
//
//   scripts/session.sh build/release/bench/shell/bench_shell_startup [runs]
//
// Each run starts the program on a fresh data directory (empty, or holding a vault whose
// key is in the Secret Service, so that the page goes straight to the workspace), times the interval from the
// start of the process to its "painted" report, waits for the page to settle, and sums
// the resident memory (VmRSS) of the process and of every process it started (the web
// and network processes).
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Parent of every process, from /proc.
std::map<pid_t, pid_t> parents() {
  std::map<pid_t, pid_t> out;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::string name = entry.path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    std::string stat = read_file(entry.path() / "stat");
    auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int ppid = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2) out[std::stoi(name)] = ppid;
  }
  return out;
}

long rss_kib(pid_t pid) {
  std::istringstream status(read_file("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// The resident memory of `root` and all its descendants, in KiB; and how many processes.
std::pair<long, int> tree_rss(pid_t root) {
  auto parent = parents();
  std::vector<pid_t> tree{root};
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (const auto& [pid, ppid] : parent) {
      if (ppid == tree[i]) tree.push_back(pid);
    }
  }
  long total = 0;
  for (pid_t pid : tree) total += rss_kib(pid);
  return {total, static_cast<int>(tree.size())};
}

struct Sample {
  double paint_ms = 0;
  long rss_kib = 0;
  int processes = 0;
};

// Creates a vault whose key is kept in the Secret Service in `data_dir`, through
// `orvane serve`, so that the window opens it at once and shows the workspace.
bool create_keychain_vault(const fs::path& data_dir) {
  int out[2];
  if (pipe(out) != 0) return false;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    execl(ORVANE_EXECUTABLE, ORVANE_EXECUTABLE, "serve", "--data-dir", data_dir.c_str(), "--port", "0",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string line;
  char c = 0;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  // http://127.0.0.1:PORT/#token=TOKEN
  auto hash = line.find("/#token=");
  bool ok = false;
  if (hash != std::string::npos) {
    std::string base = line.substr(0, hash);
    std::string token = line.substr(hash + 8);
    std::string command =
        "python3 -c \"import sys,urllib.request as u; r=u.Request(sys.argv[1]+'/ipc/vault_create', "
        "data=b'{\\\"password\\\":null}', headers={'Authorization':'Bearer '+sys.argv[2], "
        "'Content-Type':'application/json'}); u.urlopen(r).read()\" " + base + " " + token;
    ok = std::system(command.c_str()) == 0;
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  close(out[0]);
  return ok;
}

bool measure(const std::string& program, bool with_data_dir, Sample& sample, bool with_vault = false) {
  char pattern[] = "/tmp/orvane-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return false;
  fs::path dir = pattern;
  if (with_vault && !create_keychain_vault(dir / "data")) {
    std::fputs("bench_shell_startup: could not create a vault through orvane serve\n", stderr);
    return false;
  }
  fs::path err = dir / "stderr.txt";
  auto started = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    std::freopen(err.c_str(), "w", stderr);
    setenv("ORVANE_STARTUP_TRACE", "1", 1);
    std::string data = (dir / "data").string();
    if (with_data_dir) {
      execl(program.c_str(), program.c_str(), "--data-dir", data.c_str(), static_cast<char*>(nullptr));
    } else {
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  bool painted = false;
  while (Clock::now() - started < std::chrono::seconds(120)) {
    if (read_file(err).find("orvane: painted") != std::string::npos) {
      painted = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  sample.paint_ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  // Let the page settle before reading memory.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  auto [rss, count] = tree_rss(pid);
  sample.rss_kib = rss;
  sample.processes = count;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  fs::remove_all(dir);
  return painted;
}

void report(const char* name, const std::string& program, bool with_data_dir, int runs,
            bool with_vault = false) {
  std::vector<Sample> samples;
  for (int i = 0; i < runs; ++i) {
    Sample s;
    if (!measure(program, with_data_dir, s, with_vault)) {
      std::printf("%-9s run %d: no paint reported\n", name, i + 1);
      continue;
    }
    samples.push_back(s);
  }
  if (samples.empty()) return;
  std::vector<double> paint;
  std::vector<long> rss;
  for (const auto& s : samples) {
    paint.push_back(s.paint_ms);
    rss.push_back(s.rss_kib);
  }
  std::sort(paint.begin(), paint.end());
  std::sort(rss.begin(), rss.end());
  std::printf("%-9s runs %zu  first paint: median %.0f ms (min %.0f, max %.0f)  "
              "resident: median %.1f MiB over %d processes\n",
              name, samples.size(), paint[paint.size() / 2], paint.front(), paint.back(),
              static_cast<double>(rss[rss.size() / 2]) / 1024.0, samples.front().processes);
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr) {
    std::fputs("bench_shell_startup: needs a display (run inside scripts/session.sh)\n", stderr);
    return 1;
  }
  int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  // One unmeasured start of each warms the file cache equally.
  Sample warm;
  measure(FLOOR_EXECUTABLE, false, warm);
  measure(ORVANE_EXECUTABLE, true, warm);
  report("floor", FLOOR_EXECUTABLE, false, runs);
  // The vault set-up screen (no vault yet), and the workspace (a keychain-mode vault,
  // which the page opens at once).
  report("setup", ORVANE_EXECUTABLE, true, runs);
  report("workspace", ORVANE_EXECUTABLE, true, runs, /*with_vault=*/true);
  return 0;
}
