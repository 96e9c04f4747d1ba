// The command line as a whole process, side by side in one run:
//   - start-up: `orvane --version` and `rg --version` (target: orvane ≤ 15 ms);
//   - 1 MiB of the legal corpus: `orvane mask --in FILE` and ripgrep printing every match
//     of the ten detection patterns in the same file (target: orvane ≤ 0.10 × ripgrep).
//
//   build/release/bench/cli/bench_cli [runs]
//
// Each figure is the wall time from spawning the process to reaping it, output to
// /dev/null; minimum, median and maximum over the runs (default 21). ripgrep comes from
// scripts/deps.sh.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "masking/corpus.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The detection patterns as ripgrep reads them: T.C. kimlik, IBAN, tax number, e-mail,
// phone, case number, company, address, titled name, plain full name.
const std::vector<std::string> kPatterns = {
    R"(\b[1-9][0-9]{10}\b)",
    R"(\bTR[0-9]{2}(?:[ ]?[0-9A-Z]{4}){5}[ ]?[0-9A-Z]{2}\b)",
    R"(\b[0-9]{10}\b)",
    R"([A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,})",
    R"((?:\+90|0)[ \-.]?\(?[0-9]{3}\)?[ \-.]?[0-9]{3}[ \-.]?[0-9]{2}[ \-.]?[0-9]{2}\b)",
    R"(\b(?:19|20)[0-9]{2}\s*/\s*[0-9]{1,6}\b)",
    R"(\b[A-ZÇĞİÖŞÜ][\p{Ll}\p{Lu}]*(?:\s+[A-ZÇĞİÖŞÜ][\p{Ll}\p{Lu}]*){0,4}\s+(?:A\.\s?Ş\.?|Ltd\.?\s*Şti\.?|Limited\s+Şirketi|Anonim\s+Şirketi))",
    R"(\b\p{L}+\s+(?:Mah\.|Mahallesi|Cad\.|Caddesi|Sok\.|Sokak|Bulvarı|Blv\.)(?:[^\n.]{0,60}?No[:.]?\s*[0-9]+[/\-0-9A-Za-z]*)?)",
    R"((?:Sayın|Av\.|Avukat|Dr\.|Prof\.|Doç\.)\s+([A-ZÇĞİÖŞÜ][\p{Ll}\p{Lu}]+(?:\s+[A-ZÇĞİÖŞÜ][\p{Ll}\p{Lu}]+){0,2}))",
    R"(\b[A-ZÇĞİÖŞÜ][\p{Ll}\p{Lu}]+(?:\s+[A-ZÇĞİÖŞÜ][\p{Ll}\p{Lu}]+){1,2}\b)",
};

// Milliseconds from spawn to exit; none when the program cannot be run or fails.
std::optional<double> run_once(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  auto start = Clock::now();
  int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  waitpid(pid, &status, 0);
  auto end = Clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return std::chrono::duration<double, std::milli>(end - start).count();
}

struct Figure {
  double min = 0, median = 0, max = 0;
};

std::optional<Figure> measure(const std::vector<std::string>& argv, int runs) {
  if (!run_once(argv)) return std::nullopt;  // also warms the page cache
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    auto t = run_once(argv);
    if (!t) return std::nullopt;
    times.push_back(*t);
  }
  std::sort(times.begin(), times.end());
  return Figure{times.front(), times[times.size() / 2], times.back()};
}

void print(const char* name, const std::optional<Figure>& f) {
  if (!f) {
    std::printf("  %-34s  (did not run)\n", name);
    return;
  }
  std::printf("  %-34s  min %8.2f ms   median %8.2f ms   max %8.2f ms\n", name, f->min, f->median, f->max);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  const std::string orvane = ORVANE_EXECUTABLE;

  fs::path corpus = fs::temp_directory_path() / ("orvane-bench-cli-" + std::to_string(getpid()) + ".txt");
  {
    std::string text = orvane::bench::legal_corpus(1u << 20);
    text.resize(1u << 20);
    // Cut at a character boundary: the corpus is UTF-8.
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
    if (!text.empty() && (static_cast<unsigned char>(text.back()) & 0x80) != 0) text.pop_back();
    std::ofstream(corpus, std::ios::binary) << text;
  }
  std::vector<std::string> rg_mask = {"rg", "--no-config", "--only-matching", "--no-line-number"};
  for (const auto& p : kPatterns) {
    rg_mask.push_back("-e");
    rg_mask.push_back(p);
  }
  rg_mask.push_back(corpus.string());

  std::printf("Command line, whole process, %d runs each\n", runs);
  auto orvane_start = measure({orvane, "--version"}, runs);
  auto rg_start = measure({"rg", "--version"}, runs);
  auto orvane_mask = measure({orvane, "mask", "--in", corpus.string()}, runs);
  auto rg_patterns = measure(rg_mask, runs);
  fs::remove(corpus);

  print("orvane --version", orvane_start);
  print("rg --version", rg_start);
  print("orvane mask, 1 MiB", orvane_mask);
  print("rg, ten detection patterns, 1 MiB", rg_patterns);
  if (orvane_start) {
    std::printf("  start-up: median %.2f ms (target <= 15 ms: %s)\n", orvane_start->median,
                orvane_start->median <= 15.0 ? "met" : "NOT met");
  }
  if (orvane_mask && rg_patterns) {
    double ratio = orvane_mask->median / rg_patterns->median;
    std::printf("  1 MiB masked: %.3f x ripgrep (target <= 0.10: %s)\n", ratio, ratio <= 0.10 ? "met" : "NOT met");
  } else if (!rg_patterns) {
    std::printf("  ripgrep did not run: install it with scripts/deps.sh\n");
  }
  return 0;
}
