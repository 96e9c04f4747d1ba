// Searching conversations and adding dictionary lists through the command table, on a
// real vault.
#include "command_fixture.h"

namespace orvane::testing_support {
namespace {

// Drives conversation search and dictionary additions through the command table and compares the
// exact answers. Each test starts on a newly created vault, so expected lists hold only what that
// test stored. `say` appends messages through `message_append`, and `titles` reduces a search
// answer to its titles while keeping their order. Within a test the calls build on each other: the
// order in which conversations and messages are added decides the expected order and excerpt.
class SearchCommands : public CommandTest {
 protected:
  void SetUp() override {
    // GoogleTest calls only this override, so the base preparation has to be called here, before
    // the vault is created.
    CommandTest::SetUp();
    create_vault();
  }

  void say(const std::string& conversation, const std::string& role, const std::string& text) {
    ok("message_append", {{"conversationId", conversation}, {"role", role}, {"content", text}});
  }

  // The titles of the conversations a query finds, in the order answered.
  std::vector<std::string> titles(const std::string& query) {
    std::vector<std::string> out;
    for (const Json& hit : ok("conversation_search", {{"query", query}})) out.push_back(hit["title"]);
    return out;
  }
};

TEST_F(SearchCommands, FindsMessageTextAndTitlesFoldedNewestFirst) {
  const std::string kira = new_conversation("Kira davası");
  say(kira, "user", "Kiracı Ayşe IŞIK kirayı ödemedi.");
  const std::string isci = new_conversation("İşçilik alacağı");
  say(isci, "user", "Müvekkil fazla mesai yaptı.");
  say(isci, "assistant", "Çağrı Güneş'in tanıklığı önemli.");
  // It has no messages, so only its title can match.
  const std::string bos = new_conversation("Boş sohbet");
  // The newest change first: the empty conversation, then İşçilik, then Kira.
  struct Case {
    const char* query;
    std::vector<std::string> titles;
  };
  // Case, Turkish letters and spacing do not matter: "  AYSE   işık " loses its outer spaces, its
  // inner run counts as one, and it meets "Ayşe IŞIK" in the first message. An empty query lists
  // every conversation, and one without a match gives an empty list, not an error.
  const std::vector<Case> cases = {
      {"isik", {"Kira davası"}},
      {"  AYSE   işık ", {"Kira davası"}},
      {"cagri gunes", {"İşçilik alacağı"}},
      {"iscilik", {"İşçilik alacağı"}},
      {"sohbet", {"Boş sohbet"}},
      // "ö" in both messages folds to "o".
      {"o", {"Boş sohbet", "İşçilik alacağı", "Kira davası"}},
      {"", {"Boş sohbet", "İşçilik alacağı", "Kira davası"}},
      {"yok böyle bir şey", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(titles(c.query), c.titles) << c.query;
  (void)bos;

  Json hits = ok("conversation_search", {{"query", "ışık"}});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]["id"], kira);
  for (const char* key : {"id", "title", "locality", "updatedAt", "snippet"}) EXPECT_TRUE(hits[0].contains(key)) << key;
  // The three parts joined give the stored message back, so `match` carries the message's own
  // "IŞIK" and not the query's "ışık".
  const Json& snippet = hits[0]["snippet"];
  EXPECT_EQ(snippet["before"], "Kiracı Ayşe ");
  EXPECT_EQ(snippet["match"], "IŞIK");
  EXPECT_EQ(snippet["after"], " kirayı ödemedi.");
  EXPECT_EQ(snippet["messageId"], ok("message_list", {{"conversationId", kira}})[0]["id"]);
  // A title-only hit has no excerpt.
  EXPECT_EQ(ok("conversation_search", {{"query", "davası"}})[0]["snippet"], nullptr);
}

TEST_F(SearchCommands, TheFirstMessageThatHoldsTheTextGivesTheExcerpt) {
  const std::string id = new_conversation("Dosya");
  say(id, "user", "İlk mesaj: karar bekleniyor.");
  say(id, "assistant", "İkinci: KARAR verildi.");
  Json hits = ok("conversation_search", {{"query", "karar"}});
  // Both messages match, yet the conversation is answered once. The lower-case "karar" below can
  // only come from the first message, as the second has "KARAR".
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]["snippet"]["before"], "İlk mesaj: ");
  EXPECT_EQ(hits[0]["snippet"]["match"], "karar");
}

TEST_F(SearchCommands, NeedsAnOpenVaultAndAQuery) {
  EXPECT_EQ(err("conversation_search"), "`conversation_search` komutunun `query` argümanı geçersiz: zorunlu anahtar eksik");
  ok("vault_lock");
  // The query is valid here, so the lock is the only reason left to refuse.
  EXPECT_EQ(err("conversation_search", {{"query", "x"}}), kLockedText);
}

TEST_F(SearchCommands, DictionaryListsAreAddedInOneCallSkippingWhatIsThere) {
  ok("dictionary_add", {{"value", "Ayşe Işık"}, {"kind", "kurum"}});
  Json answer = ok("dictionary_add_many", {{"entries",
                                            {{{"value", "  Mehmet Öz "}, {"kind", "kisi"}},
                                             {{"value", "AYŞE  IŞIK"}, {"kind", "kisi"}},
                                             {{"value", "Kuzey Lojistik"}, {"kind", "kurum"}},
                                             {{"value", "mehmet öz"}, {"kind", "kurum"}},
                                             {{"value", "   "}, {"kind", "kisi"}}}}});
  // Of five entries, "Mehmet Öz" and "Kuzey Lojistik" are added. "AYŞE  IŞIK" matches the stored
  // entry, "mehmet öz" repeats one from the same call despite its other kind, and the blank value
  // counts as skipped.
  EXPECT_EQ(answer, (Json{{"added", 2}, {"skipped", 3}}));
  // In the order given, after what was there; the entry there keeps its kind.
  EXPECT_EQ(ok("dictionary_list"), (Json::array({{{"value", "Ayşe Işık"}, {"kind", "kurum"}},
                                                 {{"value", "Mehmet Öz"}, {"kind", "kisi"}},
                                                 {{"value", "Kuzey Lojistik"}, {"kind", "kurum"}}})));
  // An empty list is accepted, not refused.
  EXPECT_EQ(ok("dictionary_add_many", {{"entries", Json::array()}}), (Json{{"added", 0}, {"skipped", 0}}));
}

TEST_F(SearchCommands, AListWithOneBadEntryAddsNothing) {
  struct Case {
    Json entries;
    const char* text;
  };
  // Indexes in the error text count from zero. The first two cases put a valid "Ali" before the
  // bad entry, so adding entries one by one until the failure would leave it stored.
  const Case cases[] = {
      {Json::array({{{"value", "Ali"}, {"kind", "kisi"}}, {{"value", "Veli"}, {"kind", "pasaport"}}}), "`entries[1]`"},
      {Json::array({{{"value", "Ali"}, {"kind", "kisi"}}, {{"value", 5}, {"kind", "kisi"}}}), "`entries[1]`: `value` metin olmalı"},
      {Json::array({"Ali"}), "`entries[0]`"},
      {Json{{"value", "Ali"}}, "liste"},
  };
  for (const Case& c : cases) {
    const std::string text = err("dictionary_add_many", {{"entries", c.entries}});
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
  }
  // Checked once after all four refusals, since anything stored by one of them would still be
  // listed.
  EXPECT_EQ(ok("dictionary_list"), Json::array());
}

}  // namespace
}  // namespace orvane::testing_support
