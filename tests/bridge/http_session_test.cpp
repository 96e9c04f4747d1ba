/*
 * Runs `orvane serve` as a process of its own and talks to it over HTTP, as the page would. The
 * tests take a vault through a whole session and restore it elsewhere, send requests that must be
 * refused, fetch page files, stop the server by signal and work the desktop's file panel. Each
 * test has its own temporary directory, and state passes between servers only through files there
 * and the keychain. The panel test needs a display and skips itself without one.
 */
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <thread>

#include "bridge/http_bridge.h"
#include "platform/linux/secret/secret_service_store.h"
#include "serve_process.h"

namespace orvane::testing_support {
namespace {

namespace fs = std::filesystem;

// Writes the answers file given to a ServeProcess: one path a line, used in place of the desktop's
// file panels. An existing file is replaced.
void write_lines(const fs::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file, std::ios::trunc);
  for (const std::string& line : lines) out << line << "\n";
}

std::string join_words(const Json& words) {
  std::string phrase;
  // The blank goes in front of each word but the first, so the phrase has none at either end, and
  // an empty list gives an empty phrase.
  for (const Json& w : words) phrase += (phrase.empty() ? "" : " ") + w.get<std::string>();
  return phrase;
}

// The keychain item of the vault in `data_dir` (its id is in the key file).
std::string keychain_hex(const fs::path& data_dir) {
  std::ifstream in(data_dir / "vault.key.json");
  // Parsing with exceptions off turns a missing or broken file into a value that is not an object.
  // The function then returns an empty string, which the caller's check for 64 digits reports.
  const Json record = Json::parse(in, nullptr, false);
  if (!record.is_object() || !record.contains("vault")) return {};
  auto secret = SecretServiceStore().get_secret({"com.orvane.kasa", "vault-key", record["vault"].get<std::string>()});
  return secret ? std::string(secret->view()) : std::string();
}

// Opens the database with the sqlcipher program, so the check does not depend on Orvane's own
// code. The paths stand in single quotes on the command line and must not contain one.
std::string sqlcipher(const fs::path& db, const std::string& hex, const std::string& sql) {
  fs::path script = db;
  script += ".sql";
  // The x'...' form hands SQLCipher the raw key instead of a passphrase to derive one from. The
  // key has to be set before the first statement that reads the database.
  std::ofstream(script) << "PRAGMA key = \"x'" << hex << "'\";\n" << sql << "\n";
  // Errors are merged into the output: the exit status is not looked at, so a wrong key shows only
  // in the text returned.
  std::string cmd = "sqlcipher -batch '" + db.string() + "' < '" + script.string() + "' 2>&1";
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
  }
  // The script holds the key in plain text, so it does not outlive the call.
  fs::remove(script);
  return out;
}

TEST(HttpSession, AWholeSessionThenRestoreElsewhere) {
  const fs::path root = make_temp_dir("session");
  const fs::path backup = root / "yedek.orvanekasa";
  // Both files name the same path: the first server saves its backup there and the second restores
  // from it.
  write_lines(root / "answers1", {backup.string()});
  write_lines(root / "answers2", {backup.string()});

  std::string phrase;
  Json conversations;
  Json table;
  Json messages;
  std::string conversation;
  {
    // The inner block ends this server before the second one starts; what must be compared later
    // is kept in the variables above.
    ServeProcess serve(root / "one", root / "answers1");
    ASSERT_NE(serve.port(), 0) << serve.error_output();
    ASSERT_EQ(serve.token().size(), 43u);
    // The token stands behind the #, a part of the address that browsers do not send in requests.
    EXPECT_EQ(serve.address(), "http://127.0.0.1:" + std::to_string(serve.port()) +
                                   "/#token=" + serve.token());

    EXPECT_EQ(serve.ok("vault_status")["exists"], false);
    phrase = join_words(serve.ok("vault_create")["recoveryPhrase"]);
    EXPECT_EQ(serve.ok("vault_status")["mode"], "keychain");

    serve.ok("vault_lock");
    EXPECT_EQ(serve.err("conversation_list"), "Kasa kilitli. Önce kasayı açın.");
    serve.ok("vault_unlock");
    // There is no password yet, so the current one is null. From here the vault is locked before
    // each way of opening it, by password and then by phrase, since an unlock proves nothing on an
    // open vault.
    serve.ok("vault_set_password", {{"current", nullptr}, {"newPassword", "sağlam parola"}});
    serve.ok("vault_lock");
    serve.ok("vault_unlock_with_password", {{"password", "sağlam parola"}});
    serve.ok("vault_lock");
    serve.ok("vault_unlock_with_recovery_phrase", {{"phrase", phrase}});
    // Opening with the phrase leaves the password in force. It is removed next, and keychain_hex
    // looks for the key in the keychain once this server has ended.
    EXPECT_EQ(serve.ok("vault_status")["mode"], "password");
    serve.ok("vault_remove_password", {{"current", "sağlam parola"}});

    serve.ok("dictionary_add", {{"value", "Ayşe Kaya"}, {"kind", "kisi"}});
    conversation = serve.ok("conversation_create", {{"title", "Boşanma davası"}}).get<std::string>();
    const std::string text = "Müvekkil Ayşe Kaya (TCKN 10000000146) ayşe@ornek.com.tr adresinden yazdı.";
    // The preview comes before the commit, on the same text and a conversation with no messages,
    // so the two answers can be compared whole.
    Json preview = serve.ok("masking_preview",
                            {{"request", {{"conversationId", conversation}, {"text", text}}}});
    Json commit = serve.ok("masking_commit",
                           {{"request", {{"conversationId", conversation}, {"text", text}}}});
    // The preview's answer, naming the stored message.
    EXPECT_TRUE(commit["messageId"].is_string());
    // Only the commit stores a message, so its id is taken out before the comparison.
    commit.erase("messageId");
    EXPECT_EQ(commit.dump(), preview.dump());
    EXPECT_NE(commit["masked"].get<std::string>().find("[KİŞİ_1]"), std::string::npos);
    serve.ok("message_append", {{"conversationId", conversation},
                                {"role", "assistant"},
                                {"content", "[KİŞİ_1] için dilekçe taslağı hazır."}});
    EXPECT_EQ(serve.ok("masking_unmask", {{"conversationId", conversation},
                                          {"text", "[KİŞİ_1] için dilekçe"}}),
              "Ayşe Kaya için dilekçe");
    table = serve.ok("mapping_table", {{"conversationId", conversation}});
    // One text has been masked so far, so the conversation's table and the entries of that commit
    // must be the same.
    EXPECT_EQ(table.dump(), commit["entries"].dump());
    messages = serve.ok("message_list", {{"conversationId", conversation}});
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0]["sentContent"], commit["masked"]);
    conversations = serve.ok("conversation_list");

    EXPECT_EQ(serve.ok("vault_backup"), backup.string());
    serve.signal(SIGTERM);
    // Waiting for the exit matters: only then is the backup opened by another program and the key
    // read from the keychain.
    EXPECT_EQ(serve.wait(), 0) << serve.error_output();
  }

  // An independent client opens the backup with the vault key.
  const std::string hex = keychain_hex(root / "one");
  // 64 hex digits are a key of 32 bytes.
  ASSERT_EQ(hex.size(), 64u);
  std::string out = sqlcipher(backup, hex, "SELECT title FROM conversations; PRAGMA user_version;");
  EXPECT_NE(out.find("Boşanma davası"), std::string::npos) << out;

  {
    ServeProcess serve(root / "two", root / "answers2");
    ASSERT_NE(serve.port(), 0) << serve.error_output();
    // The right phrase is of no use in a directory without a vault; the restore has to come first.
    EXPECT_EQ(serve.err("vault_unlock_with_recovery_phrase", {{"phrase", phrase}}),
              "Kasa bulunamadı. Önce kasa kurulumunu tamamlayın.");
    EXPECT_EQ(serve.ok("vault_restore"), true);
    Json status = serve.ok("vault_status");
    EXPECT_EQ(status["exists"], true);
    EXPECT_EQ(status["mode"], nullptr);
    // Restored without the phrase: unproved until the phrase opens it.
    EXPECT_EQ(status["restoreUnverified"], true);
    // The phrase does two things here: it opens the restored vault and clears the unverified mark,
    // after which the mode is the keychain's.
    serve.ok("vault_unlock_with_recovery_phrase", {{"phrase", phrase}});
    status = serve.ok("vault_status");
    EXPECT_EQ(status["mode"], "keychain");
    EXPECT_EQ(status["restoreUnverified"], false);
    EXPECT_EQ(serve.err("vault_restore"), "Bu cihazda zaten bir kasa var.");
    // The lists are compared as whole texts with those saved from the first server, so a changed
    // id, order or field would show as well as a lost row.
    EXPECT_EQ(serve.ok("conversation_list").dump(), conversations.dump());
    EXPECT_EQ(serve.ok("message_list", {{"conversationId", conversation}}).dump(), messages.dump());
    EXPECT_EQ(serve.ok("mapping_table", {{"conversationId", conversation}}).dump(), table.dump());
    EXPECT_EQ(serve.ok("dictionary_list")[0]["value"], "Ayşe Kaya");
  }
  fs::remove_all(root);
}

// What a request that must be refused looks like, and what it must get.
struct BadRequest {
  std::string name;
  HttpRequest request;
  // 0 means that either 400 or 403 will do.
  int status;
  std::string text;  // the JSON string answered; empty: only the status is checked
};

TEST(HttpSession, MalformedRequestsAreRefusedAndChangeNothing) {
  const fs::path root = make_temp_dir("bad-input");
  ServeProcess serve(root / "data");
  ASSERT_NE(serve.port(), 0) << serve.error_output();
  serve.ok("vault_create", {{"password", "deneme parolası"}});
  std::string id = serve.ok("conversation_create", {{"title", "Dokunulmaz"}}).get<std::string>();
  serve.ok("masking_commit", {{"request", {{"conversationId", id}, {"text", "TCKN 10000000146"}}}});
  // Joins what the commands below could alter into one text. The vault's status is part of it
  // because many of the requests are vault_lock: one that got through would show there.
  auto snapshot = [&] {
    return serve.ok("conversation_list").dump() + serve.ok("message_list", {{"conversationId", id}}).dump() +
           serve.ok("mapping_table", {{"conversationId", id}}).dump() + serve.ok("dictionary_list").dump() +
           serve.ok("vault_status").dump();
  };
  const std::string before = snapshot();

  const std::string port = std::to_string(serve.port());
  const std::pair<std::string, std::string> auth = {"Authorization", "Bearer " + serve.token()};
  auto post = [&](std::string command, std::string body,
                  std::vector<std::pair<std::string, std::string>> headers) {
    HttpRequest r;
    r.path = "/ipc/" + command;
    r.body = std::move(body);
    r.headers = std::move(headers);
    return r;
  };
  // Each case breaks one rule, or two where the order of the checks matters. The byte C4 opens a
  // two-byte UTF-8 sequence that the closing quote then cuts short. A million nested arrays would
  // exhaust the stack of a parser that recurses without a limit, so that body needs its own
  // refusal.
  std::vector<BadRequest> cases = {
      {"missing key", post("conversation_create", "{}", {auth}), 422,
       "`conversation_create` komutunun `title` argümanı geçersiz: zorunlu anahtar eksik"},
      {"wrong type", post("conversation_rename", R"({"conversationId":")" + id + R"(","title":5})", {auth}),
       422, ""},
      {"wrong type in a structure", post("masking_commit", R"({"request":{"conversationId":1,"text":"x"}})", {auth}),
       422, ""},
      {"kind unknown", post("dictionary_add", R"({"value":"Ali","kind":"hayvan"})", {auth}), 422, ""},
      {"over the limit, announced", [&] {
         HttpRequest r = post("conversation_create", "", {auth});
         // One byte over the limit is only announced, with an empty body: the refusal must rest on
         // the declared length.
         r.declared_length = bridge::kBodyLimit + 1;
         return r;
       }(), 413, std::string(bridge::kTooLargeText)},
      {"1 GiB announced without a token", [&] {
         HttpRequest r = post("conversation_create", "", {});
         // Too large and without a token as well: 401 shows that the token is checked before the
         // size.
         r.declared_length = std::size_t{1} << 30;
         return r;
       }(), 401, std::string(bridge::kUnauthorizedText)},
      {"a body sent to a page file", [&] {
         HttpRequest r = post("", "{}", {});
         // Two bytes are far below the body limit, yet the answer is 413, because a page file
         // takes no body at all.
         r.path = "/index.html";
         return r;
       }(), 413, std::string(bridge::kTooLargeText)},
      {"invalid UTF-8", post("conversation_create", "{\"title\":\"\xff\xfe\"}", {auth}), 400,
       std::string(kMalformedBodyText)},
      {"truncated UTF-8", post("conversation_create", "{\"title\":\"\xc4\"}", {auth}), 400,
       std::string(kMalformedBodyText)},
      {"not JSON", post("conversation_create", "{\"title\":", {auth}), 400, std::string(kMalformedBodyText)},
      {"not an object", post("conversation_create", "[\"Başlık\"]", {auth}), 400,
       std::string(kMalformedBodyText)},
      {"a million levels deep", post("dictionary_add",
                                     R"({"value":"Ali","kind":)" + std::string(1'000'000, '[') +
                                         std::string(1'000'000, ']') + "}",
                                     {auth}),
       400, std::string(kTooDeepText)},
      {"unknown command", post("vault_destroy", "{}", {auth}), 404, "bilinmeyen komut: vault_destroy"},
      {"shell service", post("window:close", "{}", {auth}), 404, "bilinmeyen komut: window:close"},
      {"case matters", post("Vault_Lock", "{}", {auth}), 404, "bilinmeyen komut: Vault_Lock"},
      {"no token", post("vault_lock", "{}", {}), 401, std::string(bridge::kUnauthorizedText)},
      {"wrong token", post("vault_lock", "{}", {{"Authorization", "Bearer " + std::string(43, 'A')}}), 401,
       std::string(bridge::kUnauthorizedText)},
      {"token in another scheme", post("vault_lock", "{}", {{"Authorization", "Basic " + serve.token()}}), 401,
       std::string(bridge::kUnauthorizedText)},
      {"foreign Host", post("vault_lock", "{}", {auth, {"Host", "evil.example:" + port}}), 403,
       std::string(bridge::kForeignHostText)},
      {"rebinding Host", post("vault_lock", "{}", {auth, {"Host", "127.0.0.1.nip.io:" + port}}), 403,
       std::string(bridge::kForeignHostText)},
      {"foreign Origin", post("vault_lock", "{}", {auth, {"Origin", "http://evil.example"}}), 403,
       std::string(bridge::kForeignOriginText)},
      {"opaque Origin", post("vault_lock", "{}", {auth, {"Origin", "null"}}), 403,
       std::string(bridge::kForeignOriginText)},
      {"GET on a command", [&] {
         HttpRequest r = post("vault_lock", "", {auth});
         // The token is valid, so the method alone is the reason for the refusal.
         r.method = "GET";
         return r;
       }(), 405, std::string(bridge::kMethodText)},
      {"no Host", [&] {
         HttpRequest r = post("vault_lock", "{}", {auth});
         r.send_host = false;
         return r;
       }(), 0, ""},
  };
  for (const BadRequest& c : cases) {
    SCOPED_TRACE(c.name);
    HttpResponse response = http_exchange(serve.port(), c.request);
    if (c.status == 0) {
      // HTTP/1.1 requires a Host header: refused one way or another, never served.
      EXPECT_TRUE(response.status == 400 || response.status == 403) << response.status;
      continue;
    }
    EXPECT_EQ(response.status, c.status) << response.body;
    // A refusal is a JSON string too, so the page can read it the same way as an answer.
    EXPECT_TRUE(response.json().is_string()) << response.body;
    if (!c.text.empty()) {
      EXPECT_EQ(response.json(), c.text);
    }
    EXPECT_EQ(response.headers["content-type"], "application/json; charset=utf-8");
  }
  // The page's own origin is welcome under either name.
  HttpRequest own = post("vault_status", "", {auth, {"Origin", "http://localhost:" + port},
                                              {"Host", "localhost:" + port}});
  // Token, Host and Origin are all sent here as well, which shows that the refusals above came
  // from their values and not from their presence.
  EXPECT_EQ(http_exchange(serve.port(), own).status, 200);

  // Taken once, after all the cases: a difference says that some request got through, but not
  // which.
  EXPECT_EQ(snapshot(), before);
  serve.signal(SIGTERM);
  EXPECT_EQ(serve.wait(), 0);
  fs::remove_all(root);
}

TEST(HttpSession, PageFilesCarryTheirTypeThePolicyAndTheConnectionsEnd) {
  const fs::path root = make_temp_dir("page");
  ServeProcess serve(root / "data");
  ASSERT_NE(serve.port(), 0);
  HttpRequest get;
  get.method = "GET";
  get.path = "/";
  HttpResponse index = http_exchange(serve.port(), get);
  EXPECT_EQ(index.status, 200);
  EXPECT_EQ(index.headers["content-type"], "text/html; charset=utf-8");
  EXPECT_NE(index.headers["content-security-policy"].find("default-src 'self'"), std::string::npos);
  EXPECT_NE(index.body.find("<"), std::string::npos);
  // The connection ends with the answer, and the answer says so: a client that sent its
  // next request on it would find it closed.
  EXPECT_EQ(index.headers["connection"], "close");
  get.path = "/yok.js";
  EXPECT_EQ(http_exchange(serve.port(), get).status, 404);
  // A path that climbs out of the page's files gets the same 404 as a name that doesn't exist.
  get.path = "/../../etc/passwd";
  EXPECT_EQ(http_exchange(serve.port(), get).status, 404);
  get.path = "/";
  // The same path gave 200 above, so the 403 is due to the Host: it is checked for page files too,
  // not just for commands.
  get.headers = {{"Host", "evil.example:" + std::to_string(serve.port())}};
  EXPECT_EQ(http_exchange(serve.port(), get).status, 403);
  fs::remove_all(root);
}

TEST(HttpSession, StopSignalsCloseTheVaultCleanly) {
  // Both signals must end the same way, each on a fresh vault.
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    const fs::path root = make_temp_dir("stop");
    std::string id;
    {
      ServeProcess serve(root / "data");
      ASSERT_NE(serve.port(), 0);
      serve.ok("vault_create", {{"password", "kapanış parolası"}});
      id = serve.ok("conversation_create", {{"title", "Kapanış"}}).get<std::string>();
      for (int i = 0; i < 20; ++i) {
        serve.ok("masking_commit", {{"request", {{"conversationId", id}, {"text", "Mesaj " + std::to_string(i)}}}});
      }
      // The write-ahead log has to be there before the stop, or its absence afterwards would prove
      // nothing.
      EXPECT_TRUE(fs::exists(root / "data" / "vault.db-wal"));
      serve.signal(sig);
      EXPECT_EQ(serve.wait(), 0) << serve.error_output();
    }
    // The connection was closed: the log was checkpointed into the file and removed.
    EXPECT_FALSE(fs::exists(root / "data" / "vault.db-wal"));
    ServeProcess again(root / "data");
    again.ok("vault_unlock_with_password", {{"password", "kapanış parolası"}});
    // A new server finds all 20 messages in the database file, so removing the log lost none of
    // them.
    EXPECT_EQ(again.ok("message_list", {{"conversationId", id}}).size(), 20u);
    fs::remove_all(root);
  }
}

// Runs a shell command and gives its standard output.
std::string shell(const std::string& command) {
  // Stays empty when the command can't be started or prints nothing. The exit status is dropped,
  // so callers judge by the text alone.
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[512];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// The first mapped X window with this title, waiting up to ten seconds for it.
// The first file panel of a session loads GTK's chooser and its icon theme, which takes
// seconds on a busy machine: the wait is generous and ends as soon as the panel shows.
std::string wait_for_window(const std::string& title) {
  // 600 rounds with a pause of 50 ms make at least 30 seconds before it gives up with an empty
  // string.
  for (int i = 0; i < 600; ++i) {
    std::string id = shell("xdotool search --onlyvisible --name '" + title + "' 2>/dev/null | head -1");
    // Keeps the first line without its newline, so the id can be put straight into the next
    // command.
    if (!id.empty()) return id.substr(0, id.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

// Types keys into the panel with this title until the pending call answers. GTK may
// replace the panel's X window while it maps, so a focus can land on a window that is
// already gone; each round finds the window again. Gives false when the panel never
// took the keys, after which the caller ends the server so that the call returns.
bool answer_panel(const std::string& title, const std::string& keys,
                  const std::future<HttpResponse>& pending) {
  // Each of the six rounds may spend up to 10 seconds on the focus and 8 on the answer, besides
  // the search for the window.
  for (int round = 0; round < 6; ++round) {
    std::string window = wait_for_window(title);
    if (!window.empty()) {
      // The keys go to whichever window has the focus, so they are sent only when the focus
      // command succeeded.
      shell("timeout 10 xdotool windowfocus --sync " + window + " 2>/dev/null && " + keys);
    }
    // A loaded machine can take seconds to act on the keys; typing again too early would
    // start the path over inside a panel that is about to answer.
    if (pending.wait_for(std::chrono::seconds(8)) == std::future_status::ready) return true;
  }
  return false;
}

TEST(HttpSession, NativeSavePanelKeepsTheLoopFree) {
  if (std::getenv("DISPLAY") == nullptr || shell("command -v xdotool").empty()) {
    GTEST_SKIP() << "needs a display and xdotool (scripts/session.sh)";
  }
  const fs::path root = make_temp_dir("native");
  ServeProcess serve(root / "data");  // no answers file: the desktop's own panels
  ASSERT_NE(serve.port(), 0) << serve.error_output();
  serve.ok("vault_create", {{"password", "panel parolası"}});

  // Saved through the panel: the path is typed into it.
  const std::string title = "Kasa yedeğini kaydet";
  const fs::path target = root / "panelden.orvanekasa";
  // The call does not return until the panel is closed, so it runs on a thread of its own while
  // this one works the panel.
  auto backup = std::async(std::launch::async, [&] { return serve.call("vault_backup"); });
  ASSERT_FALSE(wait_for_window(title).empty()) << serve.error_output();
  // While the panel is open, other commands are answered.
  EXPECT_EQ(serve.ok("vault_status")["unlocked"], true);
  std::string id = serve.ok("conversation_create", {{"title", "Panel açıkken"}}).get<std::string>();
  // A wait of zero only asks for the state: the backup is still pending, so both answers above
  // came while the panel was open.
  EXPECT_EQ(backup.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  // Ctrl+A selects the name already in the field, so the typed path replaces it, also when a later
  // round types it again.
  const bool typed = answer_panel(title,
                                  "xdotool key --clearmodifiers ctrl+a && xdotool type --delay 5 '" +
                                      target.string() + "' && xdotool key Return",
                                  backup);
  // A future from std::async waits for its thread when it is destroyed, so a failing ASSERT would
  // block there if the server lived on.
  if (!typed) serve.signal(SIGKILL);  // the pending call returns instead of hanging
  ASSERT_TRUE(typed) << "the save panel never took the typed path";
  HttpResponse saved = backup.get();
  EXPECT_EQ(saved.status, 200) << saved.body;
  EXPECT_EQ(saved.json(), target.string());
  EXPECT_TRUE(fs::exists(target));

  // Cancelled with Escape: null, nothing written.
  auto cancelled = std::async(std::launch::async, [&] { return serve.call("vault_backup"); });
  // This panel has the same title as the first, which is gone by now because its call has
  // answered.
  const bool escaped = answer_panel(title, "xdotool key Escape", cancelled);
  if (!escaped) serve.signal(SIGKILL);
  ASSERT_TRUE(escaped) << "the save panel never took Escape";
  HttpResponse none = cancelled.get();
  EXPECT_EQ(none.status, 200);
  // Cancelling is an ordinary answer: status 200 with null, where a saved backup gives its path.
  EXPECT_EQ(none.json(), nullptr);
  EXPECT_EQ(serve.ok("conversation_list")[0]["id"], id);
  fs::remove_all(root);
}

TEST(HttpSession, BadOptionsAndBusyPort) {
  const fs::path root = make_temp_dir("options");
  std::string bin = orvane_binary().string();
  // 70000 is above 65535, the highest port. std::system waits for the program to end, so a server
  // that accepted the option would hang the test here.
  EXPECT_NE(std::system((bin + " serve --port 70000 --data-dir " + (root / "d").string() + " 2>/dev/null").c_str()), 0);
  EXPECT_NE(std::system((bin + " serve --bogus 2>/dev/null").c_str()), 0);
  ServeProcess first(root / "d");
  ASSERT_NE(first.port(), 0);
  // A second directory is used so that the taken port is the only reason to fail; on the first one
  // the data directory would be in use as well.
  std::string busy = bin + " serve --data-dir " + (root / "e").string() + " --port " +
                     std::to_string(first.port()) + " >/dev/null 2>&1";
  EXPECT_NE(std::system(busy.c_str()), 0);
  fs::remove_all(root);
}

}  // namespace
}  // namespace orvane::testing_support
