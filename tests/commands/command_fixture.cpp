/*
 * Drives the command table inside the test process. SetUp wires a Dispatcher, an AppState on a
 * fresh directory and one CommandServices together; call() dispatches a command and pumps the GLib
 * main context until its answer is in. ok() and err() go through call(), so the answers they
 * return have also been held against the contract declaration. Commands reach the Secret Service
 * through a FaultyStore, while the helpers that inspect the keychain go round it and see what is
 * really stored. TearDown undoes what outlives a test: the diagnostics sink, the keychain item and
 * the directory.
 */
#include "command_fixture.h"

#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "contract/declaration.h"
#include "core/diagnostics.h"
#include "platform/linux/secret/secret_service_store.h"
#include "vault/key_store.h"

namespace orvane::testing_support {

namespace fs = std::filesystem;

CredentialStore::Outcome<void> FaultyStore::set_secret(const CredentialItem& item, std::string_view secret) {
  if (fail_writes) return std::unexpected(CredentialError{*fail_writes, "write refused (test)"});
  return real_->set_secret(item, secret);
}

CredentialStore::Outcome<SecretString> FaultyStore::get_secret(const CredentialItem& item) {
  if (fail_reads) return std::unexpected(CredentialError{*fail_reads, "read refused (test)"});
  return real_->get_secret(item);
}

CredentialStore::Outcome<void> FaultyStore::delete_secret(const CredentialItem& item) {
  if (fail_deletes) return std::unexpected(CredentialError{*fail_deletes, "delete refused (test)"});
  // Tested after fail_deletes, so a set failure wins over the silent no-op. The caller is told the
  // item is gone while the real store still has it.
  if (deletes_do_nothing) return {};
  return real_->delete_secret(item);
}

CredentialStore::Outcome<std::vector<CredentialItem>> FaultyStore::find_items(const std::string& service,
                                                                              const std::string& account) {
  // Listing shares the read fault, so one setting blocks both ways of finding a key.
  if (fail_reads) return std::unexpected(CredentialError{*fail_reads, "listing refused (test)"});
  return real_->find_items(service, account);
}

void CommandTest::SetUp() {
  static int counter = 0;
  ++counter;
  // The counter separates the tests of one process and the pid separates processes: the second
  // test of process 4242 gets "4242-2", in its directory name and in its keychain service.
  std::string unique = std::to_string(::getpid()) + "-" + std::to_string(counter);
  root = fs::temp_directory_path() / ("orvane-commands-" + unique);
  // Process ids come round again, so whatever an earlier run left under this name goes first.
  fs::remove_all(root);
  data_dir = root / "data";
  fs::create_directories(data_dir);
  answers_file = root / "answers.txt";
  write_file(answers_file, "");

  real_store = make_secret_service_store();
  store = std::make_shared<FaultyStore>(real_store);
  panels = std::make_unique<dialogs::ScriptedFileDialogs>(answers_file);
  asked = std::make_unique<RecordingDialogs>(*panels);
  // The services refer to *asked, which refers to *panels, so the three are built in this order.
  // The class declares them in the same order, which makes destruction run the other way round.
  services = std::make_unique<CommandServices>(CommandServices{
      store, *asked, KeychainEntry{"com.orvane.kasa.test-" + unique, "vault-key"}});
  // Reads `now` at each call instead of copying it, so advance() also takes effect on a vault that
  // is already open.
  services->clock = [this] { return now; };
  state = std::make_unique<AppState>(data_dir);
  register_commands(dispatcher, *services);
  dispatcher.set_state(state.get());
  diagnostics::set_sink([this](std::string_view w) { warnings.emplace_back(w); });
}

void CommandTest::TearDown() {
  // The sink captures this fixture, so it has to be replaced before the fixture is destroyed.
  diagnostics::set_sink({});
  {
    // The inner scope gives the lock back before the cleanup below; the vault is taken out of the
    // state first, so that it is not in use when its directory is removed.
    auto guard = state->lock(kLockPoisoned);
    guard.take();
  }
  delete_keychain_item();
  std::error_code ec;
  fs::remove_all(root, ec);
}

Answer CommandTest::call(const std::string& name, const Json& args) {
  std::optional<Answer> answer;
  // The callback may run inside dispatch or later from the main context. It writes to a local
  // variable, so an accepted command must be waited for before this function returns.
  bool accepted = dispatcher.dispatch(name, args, [&](Answer a) { answer = std::move(a); });
  EXPECT_TRUE(accepted) << name;
  if (!accepted) return Answer::error("declined");
  while (!answer) g_main_context_iteration(nullptr, TRUE);
  check_declared_result(name, *answer);
  return *answer;
}

void check_declared_result(const std::string& name, const Answer& answer) {
  // Loaded once per process and shared by all tests.
  static const contract::Declaration declaration = contract::Declaration::load();
  const Json* entry = declaration.command(name);
  if (entry == nullptr) {
    ADD_FAILURE() << "`" << name << "` is not declared in " << contract::kDeclarationFile
                  << " (contract_tests say what to add)";
    return;
  }
  // A failed command has no declared shape to match; its answer only has to be a text.
  if (!answer.ok) {
    EXPECT_TRUE(answer.value.is_string()) << name << " failed with " << answer.value.dump();
    return;
  }
  if (auto why = declaration.mismatch(entry->at("result"), answer.value)) {
    std::string shown = answer.value.dump();
    if (shown.size() > 400) shown = shown.substr(0, 400) + "…";
    ADD_FAILURE() << "`" << name << "` answered " << shown << ", which its declared result "
                  << entry->at("result").dump() << " in " << contract::kDeclarationFile << " does not allow: "
                  << *why;
  }
}

Json CommandTest::ok(const std::string& name, const Json& args) {
  Answer answer = call(name, args);
  // An EXPECT, because gtest's fatal assertions cannot be used in a function that returns a value.
  // After a failure the test goes on with the error text as its result.
  EXPECT_TRUE(answer.ok) << name << " " << args.dump() << " -> " << answer.value.dump();
  return answer.value;
}

std::string CommandTest::err(const std::string& name, const Json& args) {
  Answer answer = call(name, args);
  EXPECT_FALSE(answer.ok) << name << " " << args.dump() << " -> " << answer.value.dump();
  EXPECT_TRUE(answer.value.is_string());
  // Falls back to the JSON form, so the caller still gets a text to compare when the answer was
  // not a string.
  return answer.value.is_string() ? answer.value.get<std::string>() : answer.value.dump();
}

void CommandTest::set_dialog_answers(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  write_file(answers_file, text);
}

std::string CommandTest::create_vault(const Json& args) {
  Json created = ok("vault_create", args);
  std::string phrase;
  for (const Json& word : created["recoveryPhrase"]) {
    if (!phrase.empty()) phrase += " ";
    phrase += word.get<std::string>();
  }
  return phrase;
}

std::string CommandTest::new_conversation(const std::string& title) {
  return ok("conversation_create", {{"title", title}}).get<std::string>();
}

std::vector<Answer> CommandTest::run_elsewhere(const fs::path& dir,
                                               const std::vector<std::pair<std::string, Json>>& calls) {
  fs::create_directories(dir);
  AppState other_state(dir);
  Dispatcher other_dispatcher;
  // The same services mean the same clock, panels, credential store and keychain entry; only the
  // data directory differs.
  register_commands(other_dispatcher, *services);
  other_dispatcher.set_state(&other_state);
  std::vector<Answer> answers;
  for (const auto& [name, args] : calls) {
    std::optional<Answer> answer;
    other_dispatcher.dispatch(name, args, [&](Answer a) { answer = std::move(a); });
    while (!answer) g_main_context_iteration(nullptr, TRUE);
    answers.push_back(std::move(*answer));
  }
  auto guard = other_state.lock(kLockPoisoned);
  guard.take();
  return answers;
}

namespace {
// Empty when the key file does not parse or names no vault.
std::string vault_id_of(const fs::path& key_file) {
  auto record = parse_key_record(read_file(key_file));
  return record && record->vault ? *record->vault : std::string();
}
}  // namespace

std::optional<std::string> CommandTest::keychain_hex() {
  if (!fs::exists(key_path())) return std::nullopt;
  // Asks the real store, so fail_reads does not affect it. A missing key file and a failed lookup
  // both come back as nullopt.
  auto secret = real_store->get_secret({services->keychain.service, services->keychain.account, vault_id_of(key_path())});
  if (!secret) return std::nullopt;
  return std::string(secret->view());
}

void CommandTest::delete_keychain_item() {
  const std::string command = "secret-tool clear service '" + services->keychain.service + "' account '" +
                              services->keychain.account + "' 2>/dev/null";
  (void)std::system(command.c_str());
}

std::vector<std::string> CommandTest::keychain_items() {
  const std::string command = "secret-tool search --all service '" + services->keychain.service + "' account '" +
                              services->keychain.account + "' 2>/dev/null";
  std::vector<std::string> secrets;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char line[4096];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
      std::string text(line);
      // The prefix is 9 characters long, so the length is the last index before the newline minus
      // 8: "secret = ab12" ends at index 12 and yields 4 characters.
      if (text.starts_with("secret = ")) secrets.push_back(text.substr(9, text.find_last_not_of('\n') - 8));
    }
    ::pclose(pipe);
  }
  return secrets;
}

// A file that cannot be opened reads as empty, without an error.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string sqlcipher_query(const fs::path& db, const std::string& hex_key, const std::string& sql) {
  // The script sits beside the database, as "vault.db.sql" for "vault.db".
  fs::path script = db;
  script += ".sql";
  // The key goes through a file, not the command line.
  write_file(script, "PRAGMA key = \"x'" + hex_key + "'\";\n" + sql + "\n");
  // Error output is merged in, so a refused key shows up in the returned text.
  std::string command = "sqlcipher -batch '" + db.string() + "' < '" + script.string() + "' 2>&1";
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    ::pclose(pipe);
  }
  // The script contains the key, so it does not stay behind.
  fs::remove(script);
  return output;
}

}  // namespace orvane::testing_support
