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
  // What happened to each: the first user message was stored only, the pasted answer is
  // marked as pasted, the question that got the answer as sent to the service.
  const std::string service = started["destination"].get<std::string>().substr(0, started["destination"].get<std::string>().find(" · "));
  EXPECT_EQ(stored[0]["delivery"], "stored");
  EXPECT_EQ(stored[0]["masked"], true);
  EXPECT_EQ(stored[1]["delivery"], "pasted");
  EXPECT_EQ(stored[2]["delivery"], "sent");
  EXPECT_EQ(stored[2]["deliveryNote"], service);
  EXPECT_EQ(answer["delivery"], "complete");
  EXPECT_EQ(answer["deliveryNote"], nullptr);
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
  EXPECT_EQ(stored[0]["delivery"], "failed");
  EXPECT_EQ(stored[0]["deliveryNote"], end["error"]);

  // "Yeniden gönder": the conversation goes again; the message is now sent, stored once.
  server.push({.pieces = {"Tamam."}});
  Json again = follow(ok("assistant_send", {{"conversationId", conversation}})["streamId"]);
  EXPECT_EQ(again["error"], nullptr);
  stored = messages();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0]["delivery"], "sent");
  EXPECT_EQ(stored[1]["content"], "Tamam.");
}

// Every storing request the page may repeat answers its first result to a repeat and
// stores nothing more: the same request sent twice, as a page does after its connection
// to the core broke.
TEST_F(AssistantCommands, RepeatedRequestsStoreOnce) {
  const Json request = {{"conversationId", conversation}, {"text", kUserText}};
  Json first = ok("masking_commit", {{"request", request}, {"requestId", "istek-1"}});
  Json repeat = ok("masking_commit", {{"request", request}, {"requestId", "istek-1"}});
  EXPECT_EQ(repeat, first);
  ASSERT_TRUE(first.contains("messageId"));

  const Json answer = {{"conversationId", conversation}, {"role", "assistant"}, {"content", "Yanıt"},
                       {"sentContent", "Yanıt"}, {"requestId", "istek-2"}};
  EXPECT_EQ(ok("message_append", answer), ok("message_append", answer));
  EXPECT_EQ(messages().size(), 2u);

  ChatServer server;
  connect(server.base());
  commit("İkinci soru.");
  server.push({.pieces = {"Bir ", "yanıt"}, .hold_after_first = true});
  const Json send = {{"conversationId", conversation}, {"requestId", "istek-3"}};
  Json started = ok("assistant_send", send);
  // The first piece has come: the server holds the rest.
  Json first_piece = ok("assistant_stream_next", {{"streamId", started["streamId"]}, {"after", 0}});
  while (first_piece["received"] != "Bir ") {
    first_piece = ok("assistant_stream_next", {{"streamId", started["streamId"]}, {"after", first_piece["version"]}});
  }
  // While it runs, a repeat follows the same stream.
  EXPECT_EQ(ok("assistant_send", send)["streamId"], started["streamId"]);
  server.release();
  Json end = follow(started["streamId"]);
  // Once the answer is stored, a repeat names it and asks the server nothing.
  Json late = follow(ok("assistant_send", send)["streamId"]);
  EXPECT_EQ(late["done"], true);
  EXPECT_EQ(late["messageId"], end["messageId"]);
  EXPECT_EQ(server.received().size(), 1u);
  EXPECT_EQ(messages().size(), 4u);

  EXPECT_NE(err("masking_commit", {{"request", request}, {"requestId", ""}}).find("`requestId`"),
            std::string::npos);
}

// "Yeniden iste" leaves the answers after the question out; "Devam ettir" sends them and
// asks the model to go on.
TEST_F(AssistantCommands, AskAgainAndContinue) {
  ChatServer server;
  connect(server.base());
  const std::string question = commit("Soru.")["masked"];
  ok("message_append", {{"conversationId", conversation}, {"role", "assistant"}, {"content", "Yarım"}, {"sentContent", "Yarım"}});
  server.push({.pieces = {"Yeni"}});
  follow(ok("assistant_send", {{"conversationId", conversation}, {"mode", "again"}})["streamId"]);
  server.push({.pieces = {"devamı"}});
  follow(ok("assistant_send", {{"conversationId", conversation}, {"mode", "continue"}})["streamId"]);
  auto seen = server.received();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].body, assistant::request_body("test-model", std::vector<assistant::ChatTurn>{{"user", question}}, true));
  EXPECT_NE(seen[1].body.find(R"({"role":"assistant","content":"Yeni"},{"role":"user","content":"Yanıtına kaldığın yerden)"),
            std::string::npos)
      << seen[1].body;
  EXPECT_NE(err("assistant_send", {{"conversationId", conversation}, {"mode", "baştan"}}).find("`mode`"), std::string::npos);
}

// A conversation longer than the model's context: the oldest messages stay home, the
// preview is told how many, and the newest question always goes.
TEST_F(AssistantCommands, TheHistoryFitsTheContext) {
  ChatServer server;
  ok("assistant_connection_set", {{"connection", {{"enabled", true}, {"baseUrl", server.base()}, {"model", "m"}, {"contextTokens", 1024}}}});
  EXPECT_EQ(ok("assistant_connection_get")["contextTokens"], 1024);
  const std::string long_text(1200, 'a');  // about 400 tokens
  for (int i = 0; i < 3; ++i) commit(long_text + std::to_string(i));
  Json plan = ok("assistant_context", {{"conversationId", conversation}, {"pending", "Son soru."}});
  EXPECT_EQ(plan["messages"], 4);
  EXPECT_EQ(plan["leftOut"], 2);
  EXPECT_EQ(plan["limit"], 1024);
  commit("Son soru.");
  server.push({.pieces = {"Tamam."}});
  follow(ok("assistant_send", {{"conversationId", conversation}})["streamId"]);
  const std::string body = server.received().at(0).body;
  EXPECT_EQ(body.find(long_text + "0"), std::string::npos);
  EXPECT_EQ(body.find(long_text + "1"), std::string::npos);
  EXPECT_NE(body.find(long_text + "2"), std::string::npos);
  EXPECT_NE(body.find("Son soru."), std::string::npos);
  EXPECT_EQ(err("assistant_connection_set", {{"connection", {{"enabled", true}, {"baseUrl", server.base()}, {"model", "m"}, {"contextTokens", 10}}}}),
            "Bağlam sınırı 1.024 ile 2.000.000 token arasında olmalı.");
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
  EXPECT_EQ(stored[0]["delivery"], "sent");
  EXPECT_EQ(stored[1]["content"], "Selin Aydemir için ");
  EXPECT_EQ(stored[1]["delivery"], "stopped");
  EXPECT_EQ(stored[2]["content"], "Yarım");
  EXPECT_EQ(stored[2]["delivery"], "cut");
  EXPECT_EQ(stored[2]["deliveryNote"], "Yapay zekâ yanıtı yarıda kesildi; gelen kısım saklandı.");
  // The second request carried the stopped answer as it came in.
  auto seen = server.received();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[1].body.find(R"({"role":"assistant","content":"[KİŞİ_1] için "})"), std::string::npos);
  expect_no_real_value(seen[1].body);
  EXPECT_EQ(err("assistant_stream_next", {{"streamId", stream}, {"after", 0}}), "yanıt akışı bulunamadı");
}

}  // namespace
}  // namespace orvane
