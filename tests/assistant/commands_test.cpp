// The AI commands on a real vault, against the local chat-completions server: what
// leaves the device is exactly the masked history, never a real value of the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "assistant/chat_protocol.h"
#include "assistant/chat_server.h"
#include "commands/command_fixture.h"

namespace orvane {
namespace {

using testing::ChatScript;
using testing::ChatServer;

constexpr const char* kKey = "sk-gizli-anahtar-4242";
constexpr const char* kUserText = "Müvekkil Selin Aydemir, TCKN 10000000146, 0532 123 45 67 numaralı telefondan aradı.";

class AssistantCommands : public testing_support::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    create_vault();
    conversation = new_conversation();
  }

  void connect(const std::string& base, const std::string& model = "test-model") {
    ok("assistant_connection_set",
       {{"connection", {{"enabled", true}, {"baseUrl", base}, {"model", model}, {"apiKey", kKey}}}});
  }

  Json commit(const std::string& text) {
    return ok("masking_commit", {{"request", {{"conversationId", conversation}, {"text", text}}}});
  }

  // Follows a stream to its end the way the page does, each state bringing the text after
  // the bytes already had; the last state, with the whole text as `received`.
  Json follow(const std::string& stream) {
    std::uint64_t after = 0;
    std::uint64_t from = 0;
    std::string received;
    while (true) {
      Json latest = ok("assistant_stream_next", {{"streamId", stream}, {"after", after}, {"from", from}});
      received += latest["received"].get<std::string>();
      EXPECT_EQ(latest["receivedBytes"], received.size());
      from = latest["receivedBytes"].get<std::uint64_t>();
      latest["received"] = received;
      if (latest["done"] == true) return latest;
      after = latest["version"].get<std::uint64_t>();
    }
  }

  Json messages() { return ok("message_list", {{"conversationId", conversation}}); }

  // No real value of the conversation's table appears in the text.
  void expect_no_real_value(const std::string& text) {
    Json table = ok("mapping_table", {{"conversationId", conversation}});
    ASSERT_FALSE(table.empty());
    for (const Json& entry : table) {
      EXPECT_EQ(text.find(entry["real"].get<std::string>()), std::string::npos) << entry["real"];
    }
  }

  std::string conversation;
};

TEST_F(AssistantCommands, OffUntilSetAndRefusesToSend) {
  Json shown = ok("assistant_connection_get");
  EXPECT_EQ(shown["enabled"], false);
  EXPECT_EQ(shown["hasKey"], false);
  commit(kUserText);
  EXPECT_EQ(err("assistant_send", {{"conversationId", conversation}}),
            "Yapay zekâ bağlantısı kurulmamış. Ayarlar'daki “Yapay zekâ bağlantısı” bölümünden ekleyin.");
}

TEST_F(AssistantCommands, ConnectionIsCheckedAndTheKeyStaysInTheVault) {
  EXPECT_EQ(err("assistant_connection_set",
                {{"connection", {{"enabled", true}, {"baseUrl", "http://ai.example/v1"}, {"model", "m"}}}}),
            "Şifresiz (http) bağlantıya yalnızca bu bilgisayardaki bir sunucu için izin verilir; uzak sunucular "
            "için https:// kullanın.");
  EXPECT_EQ(err("assistant_connection_set",
                {{"connection", {{"enabled", true}, {"baseUrl", "https://ai.example/v1"}, {"model", " "}}}}),
            "Bağlantıyı açmak için sunucu adresi ve model adı gerekli.");

  connect("https://ai.example/v1/");
  Json shown = ok("assistant_connection_get");
  EXPECT_EQ(shown["enabled"], true);
  EXPECT_EQ(shown["baseUrl"], "https://ai.example/v1");
  EXPECT_EQ(shown["hasKey"], true);
  EXPECT_EQ(shown.dump().find(kKey), std::string::npos);

  // Changing the address's path without a key keeps the key; an empty key removes it.
  ok("assistant_connection_set",
     {{"connection", {{"enabled", false}, {"baseUrl", "https://AI.example:443/v2"}, {"model", "m"}}}});
  EXPECT_EQ(ok("assistant_connection_get")["hasKey"], true);

  // The key is nowhere in the data directory's files as plain bytes.
  for (const auto& file : std::filesystem::recursive_directory_iterator(data_dir)) {
    if (!file.is_regular_file()) continue;
    std::ifstream in(file.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(kKey), std::string::npos) << file.path();
  }

  ok("assistant_connection_set",
     {{"connection", {{"enabled", false}, {"baseUrl", "https://ai.example/v2"}, {"model", "m"}, {"apiKey", ""}}}});
  EXPECT_EQ(ok("assistant_connection_get")["hasKey"], false);
}

TEST_F(AssistantCommands, AnotherServerNeverGetsTheStoredKey) {
  // Another host, port or scheme: the key given for the old server is removed.
  for (const char* other : {"https://other.example/v1", "https://ai.example:8443/v1", "http://127.0.0.1:9/v1"}) {
    connect("https://ai.example/v1");
    ASSERT_EQ(ok("assistant_connection_get")["hasKey"], true);
    ok("assistant_connection_set", {{"connection", {{"enabled", true}, {"baseUrl", other}, {"model", "m"}}}});
    EXPECT_EQ(ok("assistant_connection_get")["hasKey"], false) << other;
  }
  // A key typed with the new address is the new server's.
  connect("https://ai.example/v1");
  ok("assistant_connection_set",
     {{"connection", {{"enabled", true}, {"baseUrl", "https://other.example/v1"}, {"model", "m"}, {"apiKey", "sk-yeni"}}}});
  EXPECT_EQ(ok("assistant_connection_get")["hasKey"], true);
}

TEST_F(AssistantCommands, SendsOnlyTheMaskedHistoryAndStoresTheRestoredAnswer) {
  ChatServer server;
  connect(server.base());
  Json first = commit(kUserText);
  const std::string masked = first["masked"];
  // An earlier answer that echoed real values in the clear, in other forms, pasted by hand.
  const std::string echoed = "SELİN AYDEMİR için dilekçe hazır; T.C. 100 000 001 46, tel. +90 (532) 123-45-67.";
  ok("message_append",
     {{"conversationId", conversation}, {"role", "assistant"}, {"content", echoed}, {"sentContent", echoed}});
  Json second = commit("Selin Aydemir için ihtarname de yaz.");

  server.push({.pieces = {"Sayın [KİŞ", "İ_1], ihtarname ", "hazır. [KİŞİ_9] bilinmiyor."}});
  Json started = ok("assistant_send", {{"conversationId", conversation}});
  EXPECT_EQ(started["destination"], "127.0.0.1:" + server.base().substr(17, server.base().size() - 20) + " · test-model");
  Json end = follow(started["streamId"]);
  EXPECT_EQ(end["error"], nullptr);
  EXPECT_EQ(end["stopped"], false);
  EXPECT_EQ(end["received"], "Sayın [KİŞİ_1], ihtarname hazır. [KİŞİ_9] bilinmiyor.");

  // Byte for byte what left: the masked texts, the echoed name masked again.
  auto seen = server.received();
  ASSERT_EQ(seen.size(), 1u);
  std::vector<assistant::ChatTurn> expected = {
      {"user", masked},
      {"assistant", "[KİŞİ_1] için dilekçe hazır; T.C. [TCKN_1], tel. [TEL_1]."},
      {"user", second["masked"].get<std::string>()},
  };
  EXPECT_EQ(second["masked"], "[KİŞİ_1] için ihtarname de yaz.");
  EXPECT_EQ(seen[0].body, assistant::request_body("test-model", expected, true));
  EXPECT_EQ(seen[0].headers["authorization"], std::string("Bearer ") + kKey);
  expect_no_real_value(seen[0].body);

  Json stored = messages();
  ASSERT_EQ(stored.size(), 4u);
  const Json& answer = stored[3];
  EXPECT_EQ(answer["id"], end["messageId"]);
  EXPECT_EQ(answer["role"], "assistant");
  EXPECT_EQ(answer["sentContent"], "Sayın [KİŞİ_1], ihtarname hazır. [KİŞİ_9] bilinmiyor.");
  EXPECT_EQ(answer["content"], "Sayın Selin Aydemir, ihtarname hazır. [KİŞİ_9] bilinmiyor.");
}

TEST_F(AssistantCommands, FailuresKeepTheUserMessageAndStoreNoEmptyAnswer) {
  ChatServer server;
  connect(server.base());
  commit(kUserText);
  server.push({.status = 401, .error_message = "bad key"});
  Json end = follow(ok("assistant_send", {{"conversationId", conversation}})["streamId"]);
  EXPECT_EQ(end["error"],
            "Yapay zekâ sunucusu API anahtarını kabul etmedi (401). Ayarlar'daki anahtarı denetleyin. Sunucunun "
            "iletisi: bad key");
  EXPECT_EQ(end["messageId"], nullptr);
  Json stored = messages();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]["role"], "user");
}

TEST_F(AssistantCommands, StoppedAndCutOffAnswersKeepWhatArrived) {
  ChatServer server;
  connect(server.base());
  commit(kUserText);

  server.push({.pieces = {"[KİŞİ_1] için ", "gelmeyecek"}, .hold_after_first = true});
  std::string stream = ok("assistant_send", {{"conversationId", conversation}})["streamId"];
  Json seen_state = ok("assistant_stream_next", {{"streamId", stream}, {"after", 0}});
  while (seen_state["received"] != "[KİŞİ_1] için ") {
    seen_state = ok("assistant_stream_next", {{"streamId", stream}, {"after", seen_state["version"]}});
  }
  // Without `from`, the whole text; a `from` the stream never gave (past its end, inside
  // "İ") is refused.
  EXPECT_EQ(seen_state["receivedBytes"], std::string("[KİŞİ_1] için ").size());
  for (const int from : {100, 3}) {
    EXPECT_EQ(err("assistant_stream_next", {{"streamId", stream}, {"after", 0}, {"from", from}}),
              "yanıt akışında böyle bir konum yok");
  }
  ok("assistant_stream_stop", {{"streamId", stream}});
  Json end = follow(stream);
  EXPECT_EQ(end["stopped"], true);
  EXPECT_EQ(end["error"], nullptr);
  server.wait_client_closed();

  server.push({.pieces = {"Yarım"}, .cut_off = true});
  Json cut = follow(ok("assistant_send", {{"conversationId", conversation}})["streamId"]);
  EXPECT_EQ(cut["error"], "Yapay zekâ yanıtı yarıda kesildi; gelen kısım saklandı.");

  Json stored = messages();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[1]["content"], "Selin Aydemir için ");
  EXPECT_EQ(stored[2]["content"], "Yarım");
  // The second request carried the stopped answer as it came in.
  auto seen = server.received();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[1].body.find(R"({"role":"assistant","content":"[KİŞİ_1] için "})"), std::string::npos);
  expect_no_real_value(seen[1].body);
  EXPECT_EQ(err("assistant_stream_next", {{"streamId", stream}, {"after", 0}}), "yanıt akışı bulunamadı");
}

}  // namespace
}  // namespace orvane
