// What the updater's tests share: two minisign key pairs made with the real tool, a
// package of a made-up program, an installed "old program" and a loopback feed server.
#pragma once

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/json.h"
#include "platform/updater.h"
#include "updater/loopback_server.h"

namespace orvane::updater_testing {

namespace fs = std::filesystem;
using testing::Canned;
using testing::LoopbackServer;

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void write_file(const fs::path& path, std::string_view data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << data;
}

inline std::string base64(std::string_view data) {
  gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(data.data()), data.size());
  std::string out(text);
  g_free(text);
  return out;
}

inline void run(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}
// The trusted comment the release script signs version 0.2.0 of this platform with.
inline const std::string kRelease020 = "orvane-ai-masaustu 0.2.0 linux-x86_64-bin";

// A throwaway directory with two minisign key pairs, made with the real tool.
class UpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvane-updater-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    for (const char* name : {"vendor", "stranger"}) {
      run("minisign -G -W -f -p " + (dir_ / (std::string(name) + ".pub")).string() + " -s " +
          (dir_ / (std::string(name) + ".key")).string() + " >/dev/null");
    }
    fs::create_directories(dir_ / "install");
    target_ = dir_ / "install" / "orvane";
    write_file(target_, "old program\n");
    fs::permissions(target_, fs::perms(0755));
    program_ = std::string(200 * 1024, '\0');
    for (std::size_t i = 0; i < program_.size(); ++i) program_[i] = static_cast<char>((i * 7919) % 251);
    write_file(dir_ / "orvane", program_);
    run("gzip -n -c " + (dir_ / "orvane").string() + " > " + (dir_ / "package.gz").string());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Signs the package with a key and a trusted comment (minisign's own when empty), as
  // the release script does; `legacy` signs the file itself instead of its hash.
  std::string sign(const char* key, const std::string& comment = kRelease020, bool legacy = false) {
    fs::path sig = dir_ / "package.gz.minisig";
    std::string command = "minisign -S " + std::string(legacy ? "-l " : "") + "-s " +
                          (dir_ / (std::string(key) + ".key")).string() + " -m " +
                          (dir_ / "package.gz").string() + " -x " + sig.string() +
                          (comment.empty() ? "" : " -t '" + comment + "'") + " >/dev/null";
    if (std::system(command.c_str()) != 0) return {};
    return read_file(sig);
  }

  UpdaterSettings settings(const std::string& endpoint) {
    UpdaterSettings s;
    s.endpoint = endpoint;
    s.public_key = base64(read_file(dir_ / "vendor.pub"));
    s.current_version = "0.1.2";
    s.install_path = target_;
    return s;
  }

  // Serves a feed offering `version` with the package signed as given.
  void offer(const std::string& version, const std::string& signature_file, bool chunked = false) {
    server_.serve("/package.gz", Canned{200, "application/gzip", read_file(dir_ / "package.gz"), chunked});
    Json feed = {{"version", version},
                 {"notes", "Yenilikler"},
                 {"pub_date", "2026-12-01T10:00:00Z"},
                 {"platforms",
                  {{"linux-x86_64-bin",
                    {{"url", server_.base() + "/package.gz"}, {"signature", base64(signature_file)}}}}}};
    server_.serve("/update.json", Canned{200, "application/json", feed.dump()});
  }

  std::string endpoint() { return server_.base() + "/update.json"; }

  // How many times the package has been requested.
  std::size_t fetches() {
    std::size_t n = 0;
    for (const auto& r : server_.seen()) n += r.path == "/package.gz";
    return n;
  }

  // Files in the install directory other than the installed program.
  std::vector<std::string> leftovers() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(target_.parent_path())) {
      if (e.path() != target_) names.push_back(e.path().filename().string());
    }
    return names;
  }

  fs::path dir_;
  fs::path target_;
  std::string program_;
  LoopbackServer server_;
};

struct Recorded {
  int started = 0;
  std::optional<std::uint64_t> length;
  std::vector<std::size_t> chunks;
  int finished = 0;
  DownloadEvents events() {
    return {[this](std::optional<std::uint64_t> l) { ++started, length = l; },
            [this](std::size_t n) { chunks.push_back(n); }, [this] { ++finished; }};
  }
  std::size_t received() const { return std::accumulate(chunks.begin(), chunks.end(), std::size_t{0}); }
};

}  // namespace orvane::updater_testing
