// A command table on a real vault in a temporary directory, with the real Secret Service
// (run inside scripts/session.sh) and scripted file panels. Each test gets its own data
// directory and its own keychain item, so tests do not see each other's vaults.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "core/app_state.h"
#include "core/dispatcher.h"
#include "core/json.h"
#include "platform/credential_store.h"
#include "platform/linux/dialogs/dialogs.h"

namespace orvane::testing_support {

// The real credential store with faults that the real one cannot produce on demand.
class FaultyStore final : public CredentialStore {
 public:
  explicit FaultyStore(std::shared_ptr<CredentialStore> real) : real_(std::move(real)) {}
  // A failure of this kind for every write, read (and listing) or delete (none: pass on to the real
  // store). `deletes_do_nothing` makes deletes report success and keep the item.
  std::optional<CredentialError::Kind> fail_writes;
  std::optional<CredentialError::Kind> fail_reads;
  std::optional<CredentialError::Kind> fail_deletes;
  bool deletes_do_nothing = false;

  Outcome<void> set_secret(const CredentialItem& item, std::string_view secret) override;
  Outcome<SecretString> get_secret(const CredentialItem& item) override;
  Outcome<void> delete_secret(const CredentialItem& item) override;
  Outcome<std::vector<CredentialItem>> find_items(const std::string& service, const std::string& account) override;

 private:
  std::shared_ptr<CredentialStore> real_;
};

// Passes every panel on to the scripted panels and keeps what was asked.
class RecordingDialogs final : public FileDialogs {
 public:
  explicit RecordingDialogs(FileDialogs& inner) : inner_(inner) {}
  std::vector<FileDialogRequest> saves;
  std::vector<FileDialogRequest> opens;

  void pick_save_path(const FileDialogRequest& request, PathAnswer answer) override {
    saves.push_back(request);
    inner_.pick_save_path(request, std::move(answer));
  }
  void pick_open_path(const FileDialogRequest& request, PathAnswer answer) override {
    opens.push_back(request);
    inner_.pick_open_path(request, std::move(answer));
  }

 private:
  FileDialogs& inner_;
};

inline constexpr const char* kLockedText = "Kasa kilitli. Önce kasayı açın.";
inline constexpr const char* kExistsText = "Bu cihazda zaten bir kasa var.";
inline constexpr const char* kWrongKeyText = "Kasa açılamadı — anahtar veya parola hatalı.";

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs one command to its answer (pumping the event loop for the async ones).
  Answer call(const std::string& name, const Json& args = Json::object());
  // The result of a command that must succeed / the text of one that must fail.
  Json ok(const std::string& name, const Json& args = Json::object());
  std::string err(const std::string& name, const Json& args = Json::object());

  // The answers the file panels take, one line each (an empty line cancels).
  void set_dialog_answers(const std::vector<std::string>& lines);

  // A new keychain-mode vault; its recovery phrase as one text.
  std::string create_vault(const Json& args = Json::object());
  std::string new_conversation(const std::string& title = "Dava");

  std::filesystem::path db_path() const { return data_dir / "vault.db"; }
  std::filesystem::path key_path() const { return data_dir / "vault.key.json"; }
  // Runs commands on a second data directory with the same services, in order; its
  // vault is closed afterwards.
  std::vector<Answer> run_elsewhere(const std::filesystem::path& dir,
                                    const std::vector<std::pair<std::string, Json>>& calls);
  // The keychain item of this test's vault (the id in its key file), if any.
  std::optional<std::string> keychain_hex();
  void delete_keychain_item();
  // Every item of this test's service and account, whatever its vault id.
  std::vector<std::string> keychain_items();
  // Moves the time of the back-off and the idle lock on.
  void advance(std::chrono::steady_clock::duration by) { now += by; }

  std::filesystem::path root;
  std::filesystem::path data_dir;
  std::filesystem::path answers_file;
  std::shared_ptr<CredentialStore> real_store;
  std::shared_ptr<FaultyStore> store;
  std::unique_ptr<dialogs::ScriptedFileDialogs> panels;
  std::unique_ptr<RecordingDialogs> asked;
  std::unique_ptr<CommandServices> services;
  std::unique_ptr<AppState> state;
  Dispatcher dispatcher;
  std::vector<std::string> warnings;
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
};

// Every answer a test sees is checked against the command's declared result shape.
void check_declared_result(const std::string& name, const Answer& answer);

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);
// Runs the sqlcipher shell on `db` keyed with the raw hex key and returns its output.
std::string sqlcipher_query(const std::filesystem::path& db, const std::string& hex_key,
                            const std::string& sql);

}  // namespace orvane::testing_support
