// The master password and the recovery phrase do not stay in the memory of `orvane
// serve` once the commands that carried them have ended: the test reads every readable
// mapping of the running program through /proc/<pid>/mem and looks for them.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../eventually.h"
#include "serve_process.h"

namespace orvane::testing_support {
namespace {

namespace fs = std::filesystem;

struct Mapping {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  std::string line;
};

// The readable and writable mappings of a process. Reserved address ranges bigger than any heap this
// program grows (the sanitizer's shadow memory) are left out: they hold no copies of
// program data and reading them would take hours.
std::vector<Mapping> readable_mappings(pid_t pid) {
  constexpr std::uintptr_t kLargest = std::uintptr_t{16} << 30;
  std::vector<Mapping> out;
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);) {
    std::istringstream fields(line);
    std::string range, perms;
    fields >> range >> perms;
    // Only writable memory can have received a copy while the program ran.
    if (perms.size() < 2 || perms[0] != 'r' || perms[1] != 'w') continue;
    if (line.find("[vvar") != std::string::npos || line.find("[vsyscall]") != std::string::npos) continue;
    Mapping m;
    m.start = std::stoull(range.substr(0, range.find('-')), nullptr, 16);
    m.end = std::stoull(range.substr(range.find('-') + 1), nullptr, 16);
    m.line = line;
    if (m.end - m.start <= kLargest) out.push_back(m);
  }
  return out;
}

struct Found {
  std::string needle_name;
  std::uintptr_t address = 0;
  std::string mapping;
  std::string around;  // the bytes near the find, printable ones as they are
};

std::string printable(std::string_view bytes) {
  std::string out;
  for (char c : bytes) out += (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) ? c : '.';
  return out;
}

// Every place in the process's readable memory where one of the needles occurs. Reads in
// blocks that overlap by the longest needle, so nothing straddling a block edge is missed.
std::vector<Found> scan(pid_t pid, const std::vector<std::pair<std::string, std::string>>& needles,
                        std::size_t* bytes_read = nullptr) {
  std::vector<Found> found;
  int mem = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
  if (mem < 0) return found;
  std::size_t longest = 0;
  for (const auto& [name, needle] : needles) longest = std::max(longest, needle.size());
  constexpr std::size_t kBlock = std::size_t{1} << 20;
  std::string block(kBlock + longest, '\0');
  std::size_t total = 0;
  for (const Mapping& m : readable_mappings(pid)) {
    for (std::uintptr_t at = m.start; at < m.end; at += kBlock) {
      const std::size_t want = std::min<std::uintptr_t>(kBlock + longest, m.end - at);
      const ssize_t got = ::pread(mem, block.data(), want, static_cast<off_t>(at));
      if (got <= 0) break;  // a guard page or a range the kernel will not hand out
      total += static_cast<std::size_t>(got);
      const std::string_view view(block.data(), static_cast<std::size_t>(got));
      for (const auto& [name, needle] : needles) {
        for (std::size_t pos = view.find(needle); pos != std::string_view::npos && pos < kBlock;
             pos = view.find(needle, pos + 1)) {
          const std::size_t from = pos > 48 ? pos - 48 : 0;
          found.push_back({name, at + pos, m.line, printable(view.substr(from, needle.size() + 96))});
        }
      }
    }
  }
  ::close(mem);
  if (bytes_read != nullptr) *bytes_read = total;
  return found;
}

std::string describe(const std::vector<Found>& found) {
  std::ostringstream out;
  for (const Found& f : found) out << f.needle_name << " at 0x" << std::hex << f.address << std::dec << " in " << f.mapping << "\n    " << f.around << "\n";
  return out.str();
}

std::string join(const Json& words, const std::string& separator) {
  std::string out;
  for (const Json& word : words) out += (out.empty() ? "" : separator) + word.get<std::string>();
  return out;
}

TEST(SecretsInMemory, PasswordAndPhraseAreGoneAfterCreateUnlockAndLock) {
  // Random per run, so no copy can come from the program's own files.
  std::random_device random;
  const std::string password = "Gizli-Kasa-Parolası-" + std::to_string(random()) + "-ğüşiöç";
  // A short one too: texts this short live inside string objects (on stacks, in other
  // objects), not in buffers of their own.
  const std::string short_password = "Ş" + std::to_string(100000000 + random() % 900000000);

  const fs::path root = make_temp_dir("secrets");
  ServeProcess serve(root / "data");
  ASSERT_NE(serve.port(), 0) << serve.error_output();

  const Json created = serve.ok("vault_create", {{"password", password}});
  ASSERT_EQ(created["recoveryPhrase"].size(), 12u) << created.dump();
  const std::string phrase = join(created["recoveryPhrase"], " ");
  serve.ok("vault_lock");
  serve.ok("vault_unlock_with_password", {{"password", password}});
  serve.ok("vault_lock");
  serve.ok("vault_unlock_with_recovery_phrase", {{"phrase", phrase}});
  serve.ok("vault_set_password", {{"current", password}, {"newPassword", short_password}});
  serve.ok("vault_lock");
  serve.ok("vault_unlock_with_password", {{"password", short_password}});
  serve.ok("vault_lock");
  // A refused unlock holds the password too.
  EXPECT_FALSE(serve.err("vault_unlock_with_password", {{"password", password + "x"}}).empty());

  const std::vector<std::pair<std::string, std::string>> secrets = {
      {"password", password},
      {"short password", short_password},
      {"phrase", phrase},
      {"phrase as a JSON list", "\"" + join(created["recoveryPhrase"], "\",\"") + "\""},
  };
  // The scan must be able to see the program's heap: the bridge's token lives there for
  // as long as the program runs.
  std::size_t bytes_read = 0;
  const auto token = scan(serve.pid(), {{"token", serve.token()}}, &bytes_read);
  ASSERT_FALSE(token.empty()) << "the scan cannot read the program's memory (" << bytes_read
                              << " bytes read; reading another process's memory needs root or ptrace rights)";
  std::printf("secrets: %zu bytes of the program's memory scanned\n", bytes_read);

  // The last connection is let go by the program a moment after its answer arrived.
  std::vector<Found> found;
  EXPECT_TRUE(eventually([&] {
    found = scan(serve.pid(), secrets);
    return found.empty();
  }, std::chrono::seconds(10)))
      << describe(found);
  fs::remove_all(root);
}

}  // namespace
}  // namespace orvane::testing_support
