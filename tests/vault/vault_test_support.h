// Helpers shared by the vault tests: temporary directories, running a shell command,
// reading files whole, and a fixed key.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "core/app_error.h"
#include "vault/key.h"

namespace orvane {

// Readable failures: an AppError prints as its variant and display text.
inline void PrintTo(const AppError& error, std::ostream* out) { *out << error.name() << ": " << error.display(); }

}  // namespace orvane

namespace orvane::test {

// The version-1 schema as an older program wrote it.
inline constexpr const char* kVersion1Script = R"sql(
CREATE TABLE conversations (id TEXT PRIMARY KEY, title TEXT NOT NULL, locality TEXT NOT NULL DEFAULT 'local',
  created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE messages (id TEXT PRIMARY KEY,
  conversation_id TEXT NOT NULL REFERENCES conversations(id) ON DELETE CASCADE,
  role TEXT NOT NULL CHECK (role IN ('user','assistant')), content TEXT NOT NULL, created_at TEXT NOT NULL);
CREATE INDEX idx_messages_conversation ON messages(conversation_id, created_at);
CREATE TABLE mask_entries (id INTEGER PRIMARY KEY AUTOINCREMENT,
  conversation_id TEXT NOT NULL REFERENCES conversations(id) ON DELETE CASCADE, token TEXT NOT NULL,
  real_value TEXT NOT NULL, real_key TEXT NOT NULL, kind TEXT NOT NULL, created_at TEXT NOT NULL,
  UNIQUE (conversation_id, token), UNIQUE (conversation_id, real_key));
CREATE TABLE vault_files (id TEXT PRIMARY KEY, conversation_id TEXT REFERENCES conversations(id) ON DELETE SET NULL,
  name TEXT NOT NULL, kind TEXT NOT NULL, status TEXT NOT NULL, extracted_chars INTEGER, size_bytes INTEGER NOT NULL,
  created_at TEXT NOT NULL);
CREATE TABLE dictionary (id INTEGER PRIMARY KEY AUTOINCREMENT, value TEXT NOT NULL, value_key TEXT NOT NULL UNIQUE,
  kind TEXT NOT NULL, created_at TEXT NOT NULL);
CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
)sql";


// A fresh directory under the system's temporary directory, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-vault-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

struct CommandResult {
  int status = -1;
  std::string output;
};

// Runs a shell command line and collects its standard output (standard error is kept
// apart unless the command redirects it).
inline CommandResult run_command(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.output.append(buffer.data(), n);
  const int raw = pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

// Single-quotes a text for the shell.
inline std::string shell_quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

inline void write_file(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Runs SQL through the sqlcipher shell on a database file; the SQL goes through a file
// so that nothing depends on shell quoting of the statements.
inline CommandResult sqlcipher_shell(const std::filesystem::path& db, const std::string& sql) {
  const std::filesystem::path script = db.string() + ".script.sql";
  write_file(script, sql);
  CommandResult result =
      run_command("sqlcipher -batch " + shell_quote(db.string()) + " < " + shell_quote(script.string()) + " 2>&1");
  std::filesystem::remove(script);
  return result;
}

inline std::string key_pragma(const VaultKey& key) {
  return "PRAGMA key = \"x'" + std::string(key.to_hex().view()) + "'\";\n";
}

inline VaultKey key_of_byte(unsigned char fill) {
  std::array<unsigned char, VaultKey::kSize> bytes{};
  bytes.fill(fill);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(fill + i);
  return VaultKey(bytes);
}

// A unique credential-store service name, so parallel tests never share an item.
inline std::string unique_service() {
  std::random_device device;
  return "com.orvane.kasa.test-" + std::to_string(device()) + "-" + std::to_string(device());
}

}  // namespace orvane::test
