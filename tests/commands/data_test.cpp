/*
 * Exercises the commands that work on stored data: conversations, messages, the dictionary,
 * masking settings, and masking with its mapping table. Each test starts from a new vault with two
 * persons and one organisation in the dictionary, and calls commands by name with JSON arguments
 * through the fixture's ok() and err(). Results are mostly checked by reading them back with
 * another command, so a refusal is shown to have changed nothing and a commit to have stored what
 * it answered. Where whole answers are compared through dump(), the order of the keys counts as
 * well as their values.
 */
#include "command_fixture.h"

namespace orvane::testing_support {
namespace {

// The three names come from the dictionary, so the masking tests can rely on which words are
// replaced and under which label. Tests that count dictionary entries start from 3.
class DataCommands : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    create_vault();
    ok("dictionary_add", {{"value", "Ahmet Yılmaz"}, {"kind", "kisi"}});
    ok("dictionary_add", {{"value", "Mehmet Demir"}, {"kind", "kisi"}});
    ok("dictionary_add", {{"value", "Kuzey Lojistik"}, {"kind", "kurum"}});
  }

  // Takes the conversation as Json, not as a string, so that a test can pass nullptr for a preview
  // outside any conversation.
  static Json request(const Json& conversation, const std::string& text) {
    return {{"request", {{"conversationId", conversation}, {"text", text}}}};
  }
};

TEST_F(DataCommands, ConversationsAndMessages) {
  std::string a = new_conversation("Kira davası");
  std::string b = new_conversation("İşçilik alacağı");
  // The length of a UUID in text form: 32 hex digits and 4 hyphens.
  EXPECT_EQ(a.size(), 36u);
  Json list = ok("conversation_list");
  ASSERT_EQ(list.size(), 2u);
  // The size together with the four names below pins the exact set of keys; an additional field
  // would fail here.
  EXPECT_EQ(list[0].size(), 4u);
  for (const char* key : {"id", "title", "locality", "updatedAt"}) EXPECT_TRUE(list[0].contains(key));

  // The spaces around the title are trimmed, which shows when the list is read again at the end.
  EXPECT_EQ(ok("conversation_rename", {{"conversationId", a}, {"title", "  Kira  "}}), nullptr);
  // Leaves sentContent out, while the next append passes it as null; both are accepted.
  std::string m1 = ok("message_append", {{"conversationId", b}, {"role", "user"}, {"content", "soru"}})
                       .get<std::string>();
  ok("message_append", {{"conversationId", b},
                        {"role", "assistant"},
                        {"content", "yanıt"},
                        {"sentContent", nullptr}});
  Json messages = ok("message_list", {{"conversationId", b}});
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0]["id"], m1);
  EXPECT_EQ(messages[0]["role"], "user");
  EXPECT_EQ(messages[1]["content"], "yanıt");
  EXPECT_EQ(messages[1]["sentContent"], nullptr);

  EXPECT_EQ(ok("conversation_delete", {{"conversationId", b}}), nullptr);
  list = ok("conversation_list");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["title"], "Kira");
  // The messages went with their conversation, and listing a deleted one answers an empty list,
  // not an error.
  EXPECT_EQ(ok("message_list", {{"conversationId", b}}), Json::array());
}

// Well-formed arguments that the records themselves refuse. The texts are compared whole, since
// they are what the caller gets to see.
TEST_F(DataCommands, RecordErrorsReachThePageAsTheirTexts) {
  std::string id = new_conversation();
  struct Case {
    const char* name;
    Json args;
    const char* text;
  };
  const Case cases[] = {
      {"message_append", {{"conversationId", id}, {"role", "system"}, {"content", "x"}},
       "geçersiz rol: system"},
      {"conversation_rename", {{"conversationId", "yok"}, {"title", "x"}}, "sohbet bulunamadı"},
      {"conversation_delete", {{"conversationId", "yok"}}, "sohbet bulunamadı"},
      {"conversation_rename", {{"conversationId", id}, {"title", " \n "}}, "sohbet adı boş olamaz"},
      {"dictionary_add", {{"value", "   "}, {"kind", "kisi"}}, "boş ad eklenemez"},
      {"masking_settings_set",
       {{"settings", {{"enabled", true}, {"rules", {{"kisi", true}, {"pasaport", true}}},
                      {"askBeforeSend", false}}}},
       "Geçersiz kural kimliği: pasaport"},
  };
  for (const Case& c : cases) EXPECT_EQ(err(c.name, c.args), c.text) << c.name;
  // The append with the refused role left no message behind.
  EXPECT_EQ(ok("message_list", {{"conversationId", id}}), Json::array());
  // The refused settings had askBeforeSend off. It still reads true, so one unknown rule rejects
  // the whole object and not just that rule.
  EXPECT_EQ(ok("masking_settings_get")["askBeforeSend"], true);
}

// Unlike the refusals above, these arguments do not fit the command's types: a missing key, a
// number for a text, an unknown kind, settings without their rules, page limits of 0 and 501, and
// a cursor that lacks createdAt. For nested objects the error is expected to name the outer
// argument, such as "request" or "page".
TEST_F(DataCommands, ArgumentDecodingRefusesBeforeAnythingRuns) {
  std::string id = new_conversation("Adı kalsın");
  struct Case {
    const char* name;
    Json args;
    const char* key;
  };
  const Case cases[] = {
      {"conversation_rename", {{"conversationId", id}}, "title"},
      {"conversation_rename", {{"conversationId", id}, {"title", 7}}, "title"},
      {"dictionary_add", {{"value", "Ali Can"}, {"kind", "hayvan"}}, "kind"},
      {"masking_preview", {{"request", {{"conversationId", 3}, {"text", "x"}}}}, "request"},
      {"masking_preview", {{"request", {{"conversationId", nullptr}}}}, "request"},
      {"masking_settings_set", {{"settings", {{"enabled", true}}}}, "settings"},
      {"message_list", {{"conversationId", id}, {"page", {{"limit", 0}}}}, "page"},
      {"message_list", {{"conversationId", id}, {"page", {{"limit", 501}}}}, "page"},
      {"message_list", {{"conversationId", id}, {"page", {{"limit", 5}, {"before", {{"id", "x"}}}}}}, "page"},
  };
  for (const Case& c : cases) {
    std::string text = err(c.name, c.args);
    // Only the argument's and the command's names are looked for, which leaves the rest of the
    // wording free to change.
    EXPECT_NE(text.find(c.key), std::string::npos) << c.name << ": " << text;
    EXPECT_NE(text.find(c.name), std::string::npos) << text;
  }
  // Neither rename took effect, and the dictionary below still has the three entries from SetUp,
  // without "Ali Can".
  EXPECT_EQ(ok("conversation_list")[0]["title"], "Adı kalsın");
  EXPECT_EQ(ok("dictionary_list").size(), 3u);
}

TEST_F(DataCommands, MessageListAnswersPagesWhenAskedForOne) {
  const std::string id = new_conversation();
  std::vector<std::string> ids;
  for (const char* text : {"bir", "iki", "üç"}) {
    ids.push_back(ok("message_append", {{"conversationId", id}, {"role", "user"}, {"content", text}}));
  }
  // A page is cut from the newest end but listed oldest first: with three messages and a limit of
  // 2 it has "iki" and "üç".
  Json newest = ok("message_list", {{"conversationId", id}, {"page", {{"limit", 2}}}});
  ASSERT_EQ(newest["messages"].size(), 2u);
  EXPECT_EQ(newest["messages"][0]["id"], ids[1]);
  EXPECT_EQ(newest["messages"][1]["content"], "üç");
  EXPECT_EQ(newest["hasOlder"], true);
  // Counts the whole conversation, not the page.
  EXPECT_EQ(newest["total"], 3);

  // A reference into `newest`, which therefore has to stay unchanged while the cursor is built.
  const Json& oldest_had = newest["messages"][0];
  // The cursor is the oldest message already received, by time and id. It is exclusive: the next
  // page has "bir" alone and does not repeat "iki".
  Json cursor = {{"createdAt", oldest_had["createdAt"]}, {"id", oldest_had["id"]}};
  Json older = ok("message_list", {{"conversationId", id}, {"page", {{"limit", 2}, {"before", cursor}}}});
  ASSERT_EQ(older["messages"].size(), 1u);
  EXPECT_EQ(older["messages"][0]["id"], ids[0]);
  EXPECT_EQ(older["hasOlder"], false);
  // Without a page the answer is the whole list, as before.
  EXPECT_EQ(ok("message_list", {{"conversationId", id}, {"page", nullptr}}).size(), 3u);
}

TEST_F(DataCommands, Dictionary) {
  Json list = ok("dictionary_list");
  ASSERT_EQ(list.size(), 3u);
  // Compared as text, so "value" must also come before "kind".
  EXPECT_EQ(list[0].dump(), R"({"value":"Ahmet Yılmaz","kind":"kisi"})");
  EXPECT_EQ(list[2]["kind"], "kurum");
  // Matching ignores case and the number of spaces between words, so this removes "Ahmet Yılmaz".
  ok("dictionary_remove", {{"value", "ahmet  yılmaz"}});
  // Removing a value that is not there succeeds and changes nothing, which leaves 3 - 1 = 2
  // entries.
  ok("dictionary_remove", {{"value", "hiç olmayan"}});
  list = ok("dictionary_list");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["value"], "Mehmet Demir");
}

TEST_F(DataCommands, SettingsRoundTrip) {
  Json settings = ok("masking_settings_get");
  EXPECT_EQ(settings["enabled"], true);
  EXPECT_EQ(settings["rules"]["adres"], true);
  // Two values are turned away from what was read, one at the top level and one inside the rules,
  // so a set that stored nothing could not pass the comparison at the end.
  settings["askBeforeSend"] = false;
  settings["rules"]["tel"] = false;
  EXPECT_EQ(ok("masking_settings_set", {{"settings", settings}}), nullptr);
  EXPECT_EQ(ok("masking_settings_get").dump(), settings.dump());
}

// A vault that never saved its settings masks addresses; one whose saved settings have the
// address rule off (or do not name it, as any saved list of rules is read as it stands)
// keeps it off.
TEST_F(DataCommands, AddressesFollowTheDefaultOnlyUntilSettingsAreSaved) {
  const std::string text = "Tebligat: Caferağa Mah. Moda Cad. No: 112/4 Kadıköy/İstanbul.";
  const std::string masked = "Tebligat: [ADRES_1].";
  // Runs before any settings are saved, so it sees the default. The token covers the whole
  // address, and the full stop after it stays.
  EXPECT_EQ(ok("masking_preview", request(nullptr, text))["masked"], masked);
  struct Saved {
    const char* what;
    Json rules;
    std::string masked;
  };
  Json all_on = ok("masking_settings_get")["rules"];
  Json adres_off = all_on;
  adres_off["adres"] = false;
  // Copied from the list with the rule off and then stripped of the key, to tell "off" from "not
  // named".
  Json without_adres = adres_off;
  without_adres.erase("adres");
  const Saved cases[] = {
      {"saved with the address rule off", adres_off, text},
      {"saved without the address rule", without_adres, text},
      {"saved with the address rule on", all_on, masked},
  };
  // The cases share one vault and each save replaces the one before. The last case therefore also
  // shows that the rule can be switched on again after it was off.
  for (const Saved& saved : cases) {
    SCOPED_TRACE(saved.what);
    // Masking as a whole stays enabled, so only the address rule can make the difference.
    const Json settings = {{"enabled", true}, {"rules", saved.rules}, {"askBeforeSend", true}};
    EXPECT_EQ(ok("masking_settings_set", {{"settings", settings}}), nullptr);
    // A missing rule counts as off on both sides, so this holds whether the answer leaves the key
    // out or gives it as false.
    EXPECT_EQ(ok("masking_settings_get")["rules"].value("adres", false), saved.rules.value("adres", false));
    EXPECT_EQ(ok("masking_preview", request(nullptr, text))["masked"], saved.masked);
  }
}

// Numbers run separately for each label and follow the first appearance in the text: the two
// persons get 1 and 2, and the organisation starts again at 1.
TEST_F(DataCommands, PreviewWithoutConversationStoresNothing) {
  const std::string text = "Ahmet Yılmaz ve Mehmet Demir, Ahmet Yılmaz adına Kuzey Lojistik ile görüştü.";
  Json first = ok("masking_preview", request(nullptr, text));
  EXPECT_EQ(first["masked"], "[KİŞİ_1] ve [KİŞİ_2], [KİŞİ_1] adına [KURUM_1] ile görüştü.");
  // Counts occurrences, not names: Ahmet Yılmaz twice, Mehmet Demir and Kuzey Lojistik once each.
  // The entries below list each name once, hence 3.
  EXPECT_EQ(first["replaced"], 4);
  ASSERT_EQ(first["entries"].size(), 3u);
  EXPECT_EQ(first["entries"][0].dump(),
            R"({"token":"[KİŞİ_1]","real":"Ahmet Yılmaz","kind":"kisi","kindLabel":"KİŞİ ADI"})");
  EXPECT_EQ(first["entries"][2]["token"], "[KURUM_1]");
  // Absent and null mean the same; a second preview gives the same answer.
  EXPECT_EQ(ok("masking_preview", {{"request", {{"text", text}}}}).dump(), first.dump());
  // The preview did not create a conversation to hold its tokens.
  EXPECT_EQ(ok("conversation_list"), Json::array());
}

TEST_F(DataCommands, PreviewAndCommitInAConversation) {
  std::string id = new_conversation();
  // Fixes [KİŞİ_1] for Ahmet Yılmaz in this conversation, so that the next text mixes a known name
  // with a new one.
  Json seeded = ok("masking_commit", request(id, "Müvekkil Ahmet Yılmaz."));
  EXPECT_EQ(seeded["masked"], "Müvekkil [KİŞİ_1].");

  const std::string text = "Ahmet Yılmaz, Mehmet Demir ile; Mehmet Demir ve Ahmet Yılmaz.";
  Json preview = ok("masking_preview", request(id, text));
  // The known name keeps its token and the new one takes the next number, 2, for both of its
  // occurrences.
  EXPECT_EQ(preview["masked"], "[KİŞİ_1], [KİŞİ_2] ile; [KİŞİ_2] ve [KİŞİ_1].");
  EXPECT_EQ(preview["replaced"], 4);
  ASSERT_EQ(preview["entries"].size(), 2u);
  EXPECT_EQ(preview["entries"][0]["token"], "[KİŞİ_1]");
  EXPECT_EQ(preview["entries"][1]["token"], "[KİŞİ_2]");
  EXPECT_EQ(preview["entries"][1]["real"], "Mehmet Demir");
  // The preview reserved nothing.
  EXPECT_EQ(ok("mapping_table", {{"conversationId", id}}).size(), 1u);
  // Had the first preview used up a number, Mehmet Demir would now come back as [KİŞİ_3].
  EXPECT_EQ(ok("masking_preview", request(id, text)).dump(), preview.dump());

  Json committed = ok("masking_commit", request(id, text));
  // The preview's answer, and the stored message.
  ASSERT_TRUE(committed["messageId"].is_string());
  // The id of the stored message is the one thing a commit adds to a preview's answer; without it
  // the two must be equal to the byte.
  committed.erase("messageId");
  EXPECT_EQ(committed.dump(), preview.dump());
  Json messages = ok("message_list", {{"conversationId", id}});
  // The seeding commit stored the first message, so this text is the second.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1]["role"], "user");
  EXPECT_EQ(messages[1]["content"], text);
  EXPECT_EQ(messages[1]["sentContent"], committed["masked"]);
  // The two are equal because this text uses both names in the table. A commit that left one of
  // them out would not show this.
  EXPECT_EQ(ok("mapping_table", {{"conversationId", id}}).dump(), committed["entries"].dump());
}

TEST_F(DataCommands, CommitOfATextWithNothingToMask) {
  std::string id = new_conversation();
  const std::string text = "Duruşma ertelendi, yeni tarih bekleniyor.";
  Json committed = ok("masking_commit", request(id, text));
  EXPECT_EQ(committed["masked"], text);
  EXPECT_EQ(committed["replaced"], 0);
  EXPECT_EQ(committed["entries"], Json::array());
  Json messages = ok("message_list", {{"conversationId", id}});
  ASSERT_EQ(messages.size(), 1u);
  // The sent text is filled in even when nothing was replaced; it is not left null.
  EXPECT_EQ(messages[0]["sentContent"], text);
}

TEST_F(DataCommands, MaskingSwitchedOff) {
  std::string id = new_conversation();
  // Runs while masking is still on, so the conversation has one entry before the switch.
  ok("masking_commit", request(id, "Ahmet Yılmaz"));
  Json settings = ok("masking_settings_get");
  settings["enabled"] = false;
  ok("masking_settings_set", {{"settings", settings}});
  const std::string text = "Mehmet Demir ve Ahmet Yılmaz";
  Json preview = ok("masking_preview", request(id, text));
  EXPECT_EQ(preview["masked"], text);
  EXPECT_EQ(preview["replaced"], 0);
  // One entry and not two: the earlier commit had already stored Ahmet Yılmaz, and Mehmet Demir
  // gets no token while masking is off.
  ASSERT_EQ(preview["entries"].size(), 1u);
  Json committed = ok("masking_commit", request(id, text));
  committed.erase("messageId");
  EXPECT_EQ(committed.dump(), preview.dump());
  // Switching masking off does not stop commits from storing their messages.
  EXPECT_EQ(ok("message_list", {{"conversationId", id}}).size(), 2u);
}

// The id has the form of a real one, so the refusal is about the missing record and not about the
// argument's shape.
TEST_F(DataCommands, CommitIntoAMissingConversationStoresNothing) {
  EXPECT_EQ(err("masking_commit", request("00000000-0000-4000-8000-000000000000", "Ahmet Yılmaz")),
            "sohbet bulunamadı");
  // The text contains a dictionary name, so a commit that stored its entries before looking for
  // the conversation would leave one here.
  EXPECT_EQ(ok("mapping_table", {{"conversationId", "00000000-0000-4000-8000-000000000000"}}),
            Json::array());
}

TEST_F(DataCommands, UnmaskAndMappingTable) {
  std::string id = new_conversation();
  ok("masking_commit", request(id, "Ahmet Yılmaz ile Mehmet Demir"));
  // Tokens are resolved by their number, not by their place in the text. [KİŞİ_7] has no entry and
  // stays as it is.
  EXPECT_EQ(ok("masking_unmask", {{"conversationId", id}, {"text", "[KİŞİ_2] ve [KİŞİ_1]; [KİŞİ_7]"}}),
            "Mehmet Demir ve Ahmet Yılmaz; [KİŞİ_7]");
  // An unknown conversation has no table, so its tokens stay in the text and the command still
  // succeeds.
  EXPECT_EQ(ok("masking_unmask", {{"conversationId", "bilinmeyen"}, {"text", "[KİŞİ_1]"}}), "[KİŞİ_1]");
  EXPECT_EQ(ok("mapping_table", {{"conversationId", "bilinmeyen"}}), Json::array());
  // Deleting the conversation takes its table with it.
  ok("conversation_delete", {{"conversationId", id}});
  EXPECT_EQ(ok("mapping_table", {{"conversationId", id}}), Json::array());
}

}  // namespace
}  // namespace orvane::testing_support
