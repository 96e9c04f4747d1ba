// The record operations of an open vault.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <regex>

#include "vault/vault.h"
#include "vault_test_support.h"

namespace orvane {
namespace {

using test::key_of_byte;
using test::key_pragma;
using test::sqlcipher_shell;
using test::TempDir;

// Checks the record calls of a vault, mostly against a real encrypted file in a temporary
// directory that each test gets for itself. The tests share one open handle, vault_: they write
// through it and read back through it, and compare both values and refusals. Rows that the vault's
// own calls would not write are planted by a shell on the same file. with_shell closes the handle
// first and opens it afterwards, while the tests of kept reads leave it open, so that the vault
// has to notice the foreign commit itself. Two tests at the level of plain functions need no
// vault.
class RecordsTest : public ::testing::Test {
 protected:
  RecordsTest() : key_(key_of_byte(0x90)), path_(dir_ / "vault.db") { reopen(); }

  // It returns void because ASSERT macros can only leave a void function. The constructor's call
  // finds no file and so creates the vault; calls after that find the file and open it with the
  // same key.
  void reopen() {
    // The old handle goes before the file is opened again. If opening fails, vault_ is left null
    // instead of pointing at the earlier vault.
    vault_.reset();
    auto vault = std::filesystem::exists(path_) ? Vault::open(path_, key_) : Vault::create(path_, key_);
    ASSERT_TRUE(vault.has_value()) << vault.error().display();
    vault_ = std::move(*vault);
  }
  // Runs SQL on the closed vault with the shell, then opens it again.
  void with_shell(const std::string& sql) {
    // Closing first also drops whatever the handle kept in memory, so reads after the reopening
    // come from the file as the shell left it.
    vault_.reset();
    const auto result = sqlcipher_shell(path_, key_pragma(key_) + sql);
    ASSERT_EQ(result.status, 0) << result.output;
    reopen();
  }
  // A helper with a return value cannot use ASSERT, so a failed creation is recorded by EXPECT and
  // yields an empty id.
  std::string conversation(std::string_view title = "sohbet") {
    auto id = vault_->create_conversation(title);
    EXPECT_TRUE(id.has_value());
    return id.value_or("");
  }
  std::vector<std::string> list_ids() {
    std::vector<std::string> ids;
    auto list = vault_->conversations();
    // The streamed part runs only when the check fails, so error() is not asked of a result that
    // holds a value.
    EXPECT_TRUE(list.has_value()) << list.error().display();
    if (list) {
      // The order of the list is kept, since callers compare it with an expected order.
      for (const Conversation& c : *list) ids.push_back(c.id);
    }
    return ids;
  }

  // Members are built in this order and destroyed in reverse: path_ needs dir_ to exist, and
  // vault_ closes its file before dir_ goes.
  TempDir dir_;
  VaultKey key_;
  std::filesystem::path path_;
  std::unique_ptr<Vault> vault_;
};

// The fixed 4 is the version digit of a random UUID, and [89ab] is the variant digit. Capital
// letters do not match.
const std::regex kUuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
// The fraction is absent or has exactly 3, 6 or 9 digits, and the offset is written as +00:00, so
// a trailing Z does not match.
const std::regex kTimestamp("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d{3}|\\.\\d{6}|\\.\\d{9})?\\+00:00");

TEST(Identifiers, UuidsAndTimestampsHaveTheirForms) {
  for (int i = 0; i < 200; ++i) {
    const std::string id = new_uuid_v4();
    EXPECT_TRUE(std::regex_match(id, kUuid)) << id;
    const std::string time = utc_timestamp_now();
    ASSERT_TRUE(std::regex_match(time, kTimestamp)) << time;
    // The fraction is the shortest exact form: it never ends in three zeros.
    const auto dot = time.find('.');
    if (dot != std::string::npos) {
      // The 6 is the length of "+00:00". For "2026-03-01T10:00:00.120+00:00" the size is 29 and
      // the dot is at 19, so 29 - 19 - 1 - 6 = 3 characters are taken: "120".
      const std::string fraction = time.substr(dot + 1, time.size() - dot - 1 - 6);
      EXPECT_NE(fraction.substr(fraction.size() - 3), "000") << time;
    }
  }
}

TEST_F(RecordsTest, CreatedConversationReadsBack) {
  // The outer spaces matter: creating a conversation stores the title as given, whereas renaming
  // trims it.
  const std::string id = conversation("  Kira davası — ilk görüşme  ");
  EXPECT_TRUE(std::regex_match(id, kUuid));
  auto list = vault_->conversations();
  ASSERT_TRUE(list.has_value());
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ(list->at(0).id, id);
  EXPECT_EQ(list->at(0).title, "  Kira davası — ilk görüşme  ");
  EXPECT_EQ(list->at(0).locality, "local");
  EXPECT_TRUE(std::regex_match(list->at(0).updated_at, kTimestamp));
  // Comparing the whole text fixes the order of the keys and the spelling updatedAt, which a
  // comparison by key would not.
  EXPECT_EQ(to_json(list->at(0)).dump(),
            "{\"id\":\"" + id + "\",\"title\":\"  Kira davası — ilk görüşme  \",\"locality\":\"local\",\"updatedAt\":\"" +
                list->at(0).updated_at + "\"}");
}

TEST_F(RecordsTest, EqualTimesInIdOrderAndAppendingMovesToTheTop) {
  const std::string a = conversation("a"), b = conversation("b"), c = conversation("c");
  // One shared time leaves only the id to decide the order. The ids are random, so the order of
  // creation says nothing and the expected list has to be sorted.
  with_shell("UPDATE conversations SET updated_at = '2026-01-01T00:00:00+00:00';\n");
  std::vector<std::string> sorted = {a, b, c};
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(list_ids(), sorted);
  // The last of the three gets the message, so it has to move past both others. Those two keep
  // their id order behind it.
  ASSERT_TRUE(vault_->append_message(sorted[2], "user", "merhaba", std::nullopt).has_value());
  EXPECT_EQ(list_ids(), (std::vector<std::string>{sorted[2], sorted[0], sorted[1]}));
}

TEST_F(RecordsTest, RenameTrimsCutsAndKeepsTheOrder) {
  const std::string first = conversation("bir");
  const std::string second = conversation("iki");
  // The snapshot lets the later checks show that renaming changes neither the times nor, through
  // them, the order.
  const auto before = *vault_->conversations();
  // The no-break space at the end shows that trimming covers Unicode white space as well as tabs
  // and newlines.
  ASSERT_TRUE(vault_->rename_conversation(first, " \t Yeni ad\u00a0\n").has_value());
  std::string long_title;
  // Each pair "şa" is two characters but three bytes in UTF-8. The 200 characters take 300 bytes,
  // and the limit of 120 characters keeps 60 pairs, or 180 bytes. A limit counted in bytes would
  // give a shorter title.
  for (int i = 0; i < 200; ++i) long_title += (i % 2 == 0 ? "ş" : "a");
  ASSERT_TRUE(vault_->rename_conversation(second, long_title).has_value());
  const auto after = *vault_->conversations();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].id, before[0].id);
  EXPECT_EQ(after[0].updated_at, before[0].updated_at);
  EXPECT_EQ(after[1].updated_at, before[1].updated_at);
  // Titles are looked up by id, so these checks do not depend on which conversation is listed
  // first.
  std::map<std::string, std::string> titles;
  for (const Conversation& c : after) titles[c.id] = c.title;
  EXPECT_EQ(titles[first], "Yeni ad");
  EXPECT_EQ(titles[second], long_title.substr(0, 60 * 3));  // 60 × "şa": 120 characters
}

TEST_F(RecordsTest, RenameAndDeleteRefusals) {
  const std::string id = conversation();
  // The conversation exists, so the refusal is about the name: the ideographic space is trimmed
  // too, and nothing is left.
  EXPECT_EQ(vault_->rename_conversation(id, " \u3000 ").error(), AppError::other("sohbet adı boş olamaz"));
  // Here the name is valid and the id is unknown. A change that touches no row is reported as an
  // error, not as success.
  EXPECT_EQ(vault_->rename_conversation("yok", "ad").error(), AppError::other("sohbet bulunamadı"));
  EXPECT_EQ(vault_->delete_conversation("yok").error(), AppError::other("sohbet bulunamadı"));
}

TEST_F(RecordsTest, DeleteTakesMessagesAndEntriesAlong) {
  const std::string id = conversation();
  // The second conversation is the control: its message has to survive the deletion of the first.
  const std::string other = conversation("kalan");
  ASSERT_TRUE(vault_->append_message(id, "user", "Ali Veli", "[KİŞİ_1]").has_value());
  ASSERT_TRUE(vault_->append_message(other, "user", "x", std::nullopt).has_value());
  const MaskEntry entry{"[KİŞİ_1]", "Ali Veli", EntityKind::Kisi, "KİŞİ ADI"};
  ASSERT_TRUE(vault_->save_mask_entries(id, std::span(&entry, 1)).has_value());
  ASSERT_TRUE(vault_->delete_conversation(id).has_value());
  // Reading a deleted conversation gives an empty list and an empty table, not an error. Deleting
  // it again, however, is refused.
  EXPECT_TRUE(vault_->conversation_messages(id)->empty());
  EXPECT_TRUE(vault_->mapping_table(id)->entries().empty());
  EXPECT_EQ(vault_->conversation_messages(other)->size(), 1u);
  EXPECT_EQ(vault_->delete_conversation(id).error(), AppError::other("sohbet bulunamadı"));
}

TEST_F(RecordsTest, MessagesOldestFirstWithNullSentText) {
  const std::string id = conversation();
  const std::string m1 = *vault_->append_message(id, "user", "Selin Aydemir ile görüştüm", "[KİŞİ_1] ile görüştüm");
  const std::string m2 = *vault_->append_message(id, "assistant", "Tamam.", std::nullopt);
  auto messages = vault_->conversation_messages(id);
  ASSERT_TRUE(messages.has_value());
  ASSERT_EQ(messages->size(), 2u);
  EXPECT_EQ(messages->at(0).id, m1);
  // The text shown and the text sent are stored apart. When no sent text is given it reads back as
  // no value, and the JSON has null, not an empty string.
  EXPECT_EQ(messages->at(0).sent_content, "[KİŞİ_1] ile görüştüm");
  EXPECT_EQ(messages->at(1).id, m2);
  EXPECT_EQ(messages->at(1).role, "assistant");
  EXPECT_FALSE(messages->at(1).sent_content.has_value());
  EXPECT_TRUE(std::regex_match(m2, kUuid));
  const Json json = to_json(messages->at(1));
  EXPECT_EQ(json.dump(), "{\"id\":\"" + m2 + "\",\"role\":\"assistant\",\"content\":\"Tamam.\",\"sentContent\":null,"
                         "\"createdAt\":\"" + messages->at(1).created_at +
                         "\",\"delivery\":null,\"deliveryNote\":null,\"masked\":null}");
  // The conversation's time is the message's time.
  EXPECT_EQ(vault_->conversations()->at(0).updated_at, messages->at(1).created_at);
  // An unknown id gives an empty list here, though appending to one is refused.
  EXPECT_TRUE(vault_->conversation_messages("bilinmeyen")->empty());
}

TEST_F(RecordsTest, AppendRefusals) {
  const std::string id = conversation();
  // Roles are compared with their case, so "User" is refused although "user" is accepted.
  EXPECT_EQ(vault_->append_message(id, "User", "x", std::nullopt).error(), AppError::other("geçersiz rol: User"));
  EXPECT_EQ(vault_->append_message(id, "system", "x", std::nullopt).error(), AppError::other("geçersiz rol: system"));
  // The role is valid this time, which leaves the unknown conversation as the cause.
  EXPECT_EQ(vault_->append_message("bilinmeyen", "user", "x", std::nullopt).error(),
            AppError::other("sohbet bulunamadı"));
  // The refusals for a bad role came before anything was stored.
  EXPECT_TRUE(vault_->conversation_messages(id)->empty());
}

TEST_F(RecordsTest, MaskEntriesAreSavedWholeOrNotAtAll) {
  const std::string id = conversation();
  const std::vector<MaskEntry> first = {
      {"[KİŞİ_1]", "Selin Aydemir", EntityKind::Kisi, "KİŞİ ADI"},
      {"[KURUM_1]", "Acme A.Ş.", EntityKind::Kurum, "KURUM"},
  };
  ASSERT_TRUE(vault_->save_mask_entries(id, first).has_value());
  // The same token for the same value again is a repeat: nothing changes, no error.
  const std::vector<MaskEntry> repeat = {{"[KİŞİ_1]", "Selin Aydemir", EntityKind::Kisi, "KİŞİ ADI"}};
  ASSERT_TRUE(vault_->save_mask_entries(id, repeat).has_value());
  // A token taken by another value, or a value that already has a token, fails the whole
  // call: the entries before it in the list are not kept either.
  const MaskEntry fresh{"[TCKN_1]", "10000000146", EntityKind::Tckn, "T.C. KİMLİK NO"};
  // Each list starts with an entry that would be accepted alone, so a partial save would show up
  // in the table. The first clash reuses [KİŞİ_1] for another person. The second brings a new
  // token, but its value is the stored name in capitals with two spaces: values are compared after
  // folding case and runs of spaces.
  const std::vector<std::vector<MaskEntry>> clashes = {
      {fresh, {"[KİŞİ_1]", "Başka Biri", EntityKind::Kisi, "KİŞİ ADI"}},
      {fresh, {"[KİŞİ_2]", "SELİN  AYDEMİR", EntityKind::Kisi, "KİŞİ ADI"}},
  };
  for (const auto& clash : clashes) {
    auto saved = vault_->save_mask_entries(id, clash);
    ASSERT_FALSE(saved.has_value());
    // Only the start of the message is fixed by this check; what follows it may differ between the
    // two clashes.
    EXPECT_TRUE(saved.error().display().starts_with("Maskeleme tablosunda çakışma: ")) << saved.error().display();
    auto table = vault_->mapping_table(id);
    ASSERT_TRUE(table.has_value());
    EXPECT_EQ(table->entries(), first);
  }
  // An empty list is a success with nothing to store.
  EXPECT_TRUE(vault_->save_mask_entries(id, std::span<const MaskEntry>()).has_value());
  EXPECT_TRUE(vault_->mapping_table("bilinmeyen")->entries().empty());
}

TEST_F(RecordsTest, MappingTableCountersAndUnknownKinds) {
  const std::string id = conversation();
  const std::vector<MaskEntry> entries = {
      {"[KİŞİ_1]", "Ali", EntityKind::Kisi, "KİŞİ ADI"},
      {"[KİŞİ_3]", "Veli", EntityKind::Kisi, "KİŞİ ADI"},
      {"[VKN_2]", "1234567890", EntityKind::Vkn, "VERGİ NO / IBAN"},
  };
  ASSERT_TRUE(vault_->save_mask_entries(id, entries).has_value());
  // The row goes in through the shell because a MaskEntry takes an EntityKind, which has no way to
  // carry the text 'iban' here. Reading the table leaves such a row out and does not fail.
  with_shell("INSERT INTO mask_entries (conversation_id, token, real_value, real_key, kind, created_at) VALUES ('" +
             id + "', '[IBAN_1]', 'TR00', 'tr00', 'iban', '2026-01-01T00:00:00+00:00');\n");
  auto table = vault_->mapping_table(id);
  ASSERT_TRUE(table.has_value());
  EXPECT_EQ(table->entries(), entries);
  // The counter is the highest number in use, not the number of entries: tokens 1 and 3 give 3.
  // Counting entries would give 2, and the next token would then collide with [KİŞİ_3].
  EXPECT_EQ(table->counter(EntityKind::Kisi), 3u);
  EXPECT_EQ(table->counter(EntityKind::Vkn), 2u);
  EXPECT_EQ(table->counter(EntityKind::Tel), 0u);
  EXPECT_EQ(table->real_for_token("[KİŞİ_3]"), "Veli");
}

TEST_F(RecordsTest, DictionaryFoldsTrimsAndReplacesInPlace) {
  ASSERT_TRUE(vault_->add_dictionary_entry("  Selin İnce  ", EntityKind::Kisi).has_value());
  ASSERT_TRUE(vault_->add_dictionary_entry("Acme Hukuk", EntityKind::Kurum).has_value());
  // The capitals fold to the same key as the first name under Turkish rules for İ and i. The entry
  // takes the new spelling and kind but stays in first place.
  ASSERT_TRUE(vault_->add_dictionary_entry("SELİN İNCE", EntityKind::Kurum).has_value());
  auto entries = vault_->dictionary();
  ASSERT_TRUE(entries.has_value());
  EXPECT_EQ(*entries, (std::vector<DictEntry>{{"SELİN İNCE", EntityKind::Kurum}, {"Acme Hukuk", EntityKind::Kurum}}));
  ASSERT_TRUE(vault_->remove_dictionary_entry("selin ince").has_value());
  // Removing a name that was never added succeeds, unlike deleting an unknown conversation.
  ASSERT_TRUE(vault_->remove_dictionary_entry("hiç eklenmemiş").has_value());
  EXPECT_EQ(*vault_->dictionary(), (std::vector<DictEntry>{{"Acme Hukuk", EntityKind::Kurum}}));
  EXPECT_EQ(vault_->add_dictionary_entry(" \t\n", EntityKind::Kisi).error(), AppError::other("boş ad eklenemez"));
  with_shell("INSERT INTO dictionary (value, value_key, kind, created_at) VALUES "
             "('Eski', 'eski', 'iban', '2020-01-01T00:00:00+00:00');\n");
  // The one entry is "Acme Hukuk"; the row with an unknown kind is passed over.
  EXPECT_EQ(vault_->dictionary()->size(), 1u);
}

TEST_F(RecordsTest, MaskingSettingsDefaultsStorageAndRefusals) {
  // Nothing has been saved yet, so these are the values used when the setting is absent.
  auto defaults = vault_->masking_settings();
  ASSERT_TRUE(defaults.has_value());
  EXPECT_EQ(to_json(*defaults).dump(),
            "{\"enabled\":true,\"rules\":{\"adres\":true,\"esas\":true,\"kisi\":true,\"kurum\":true,\"tckn\":true,"
            "\"tel\":true,\"vkn\":true},\"askBeforeSend\":true}");

  // Only one rule is given. It has to come back as one rule, without the others being filled in
  // from the defaults.
  MaskingSettings settings{false, {{"tckn", false}}, false};
  ASSERT_TRUE(vault_->set_masking_settings(settings).has_value());
  EXPECT_EQ(*vault_->masking_settings(), settings);
  // The vault is closed so that the shell can show the stored text itself, including the order of
  // its keys.
  vault_.reset();
  const auto stored = sqlcipher_shell(path_, key_pragma(key_) + "SELECT value FROM settings WHERE key = 'masking';\n");
  EXPECT_NE(stored.output.find("{\"enabled\":false,\"rules\":{\"tckn\":false},\"askBeforeSend\":false}\n"),
            std::string::npos)
      << stored.output;
  reopen();

  // "adres" is a known rule, while "iban" and "zzz" are not. The error names the first unknown
  // one, and the settings saved before stay in place.
  MaskingSettings unknown{true, {{"iban", true}, {"adres", true}, {"zzz", true}}, true};
  EXPECT_EQ(vault_->set_masking_settings(unknown).error(), AppError::unknown_rule("iban"));
  EXPECT_EQ(vault_->set_masking_settings(unknown).error().display(), "Geçersiz kural kimliği: iban");
  EXPECT_EQ(*vault_->masking_settings(), settings);

  // This is valid JSON without its rules. It must be an error that names the missing key, not a
  // silent return to the defaults.
  with_shell("UPDATE settings SET value = '{\"enabled\":true}' WHERE key = 'masking';\n");
  auto broken = vault_->masking_settings();
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().kind(), AppError::Kind::Other);
  EXPECT_NE(broken.error().text().find("rules"), std::string::npos) << broken.error().text();
  // The engine passes on the very same error, so no engine is built from settings that cannot be
  // read.
  EXPECT_EQ(vault_->masking_engine().error(), broken.error());
  with_shell("UPDATE settings SET value = 'bozuk' WHERE key = 'masking';\n");
  EXPECT_EQ(vault_->masking_settings().error().kind(), AppError::Kind::Other);
}

TEST(MaskingSettingsJson, ReadingRules) {
  // The keys may come in any order, and the unknown key "x" is ignored.
  auto read = masking_settings_from_json(
      Json::parse(R"({"askBeforeSend": false, "rules": {"tel": true, "adres": true}, "enabled": true, "x": 1})"));
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(*read, (MaskingSettings{true, {{"adres", true}, {"tel", true}}, false}));
  // Each text breaks one thing: enabled missing, rules missing, a number for enabled, a string for
  // a rule, an array for rules, and an array for the whole. Nothing is converted, so 1 does not
  // count as true.
  for (std::string_view text : {R"({"rules": {}, "askBeforeSend": true})", R"({"enabled": true, "askBeforeSend": true})",
                                R"({"enabled": 1, "rules": {}, "askBeforeSend": true})",
                                R"({"enabled": true, "rules": {"tel": "evet"}, "askBeforeSend": true})",
                                R"({"enabled": true, "rules": [], "askBeforeSend": true})", "[]"}) {
    EXPECT_FALSE(masking_settings_from_json(Json::parse(text)).has_value()) << text;
  }
}

TEST_F(RecordsTest, EngineFollowsTheStoredSettingsAndDictionary) {
  ASSERT_TRUE(vault_->add_dictionary_entry("Zeynep Kaya", EntityKind::Kisi).has_value());
  auto engine = vault_->masking_engine();
  ASSERT_TRUE(engine.has_value());
  EXPECT_TRUE((*engine)->enabled());
  EXPECT_EQ((*engine)->enabled_kinds(), enabled_kinds(default_rules()));
  EXPECT_EQ((*engine)->dictionary(), (std::vector<DictEntry>{{"Zeynep Kaya", EntityKind::Kisi}}));

  ASSERT_TRUE(vault_->set_masking_settings(MaskingSettings{true, {{"tckn", false}}, true}).has_value());
  engine = vault_->masking_engine();
  ASSERT_TRUE(engine.has_value());
  // A kind absent from the stored rules is off. With only "tckn" stored, and that as false, no
  // kind remains, although the defaults switch on several.
  EXPECT_TRUE((*engine)->enabled_kinds().empty());

  ASSERT_TRUE(vault_->set_masking_settings(MaskingSettings{false, {{"adres", true}}, true}).has_value());
  engine = vault_->masking_engine();
  // The main switch and the kinds are separate: a disabled engine still reports the kinds its
  // rules allow.
  EXPECT_FALSE((*engine)->enabled());
  EXPECT_EQ((*engine)->enabled_kinds(), KindSet{EntityKind::Adres});
}

// The engine is built once and kept; every way the dictionary or the settings can change
// gives the next call a new engine built from what is stored then. The rows run in order
// on one vault.
TEST_F(RecordsTest, EngineIsKeptUntilTheDictionaryOrSettingsChange) {
  using Dictionary = std::vector<DictEntry>;
  // The tests compare the returned pointers, so a rebuilt engine counts as a new one even when its
  // content is equal.
  const auto current = [&] {
    auto engine = vault_->masking_engine();
    EXPECT_TRUE(engine.has_value());
    return engine ? *engine : nullptr;
  };
  const auto first = current();
  ASSERT_NE(first, nullptr);
  // Unrelated writes keep it.
  const std::string id = conversation();
  ASSERT_TRUE(vault_->append_message(id, "user", "Zeynep", std::nullopt).has_value());
  // This and the lock time are settings too, but not the masking one, so they must not cause a
  // rebuild.
  ASSERT_TRUE(vault_->set_setting("ai", "{}").has_value());
  ASSERT_TRUE(vault_->set_auto_lock_minutes(5).has_value());
  EXPECT_EQ(current(), first);

  const KindSet defaults = enabled_kinds(default_rules());
  // The dictionary and the kinds are the full state expected after the row, including what earlier
  // rows left behind.
  struct Change {
    const char* what;
    std::function<Status()> apply;
    Dictionary dictionary;
    KindSet kinds;
  };
  const Change changes[] = {
      {"one name added", [&] { return vault_->add_dictionary_entry("Zeynep Kaya", EntityKind::Kisi); },
       {{"Zeynep Kaya", EntityKind::Kisi}}, defaults},
      {"a name's kind changed", [&] { return vault_->add_dictionary_entry("Zeynep Kaya", EntityKind::Kurum); },
       {{"Zeynep Kaya", EntityKind::Kurum}}, defaults},
      {"a list added",
       [&]() -> Status {
         // "Zeynep Kaya" is already stored as Kurum and stays so: adding a list skips names that
         // exist, whereas adding a single name replaces the kind. Only "Ali Veli" is new, so it
         // comes second.
         const DictEntry list[] = {{"Ali Veli", EntityKind::Kisi}, {"Zeynep Kaya", EntityKind::Kisi}};
         auto added = vault_->add_dictionary_entries(list);
         if (!added) return fail(added.error());
         return {};
       },
       {{"Zeynep Kaya", EntityKind::Kurum}, {"Ali Veli", EntityKind::Kisi}}, defaults},
      {"a name removed", [&] { return vault_->remove_dictionary_entry("ALİ VELİ"); },
       {{"Zeynep Kaya", EntityKind::Kurum}}, defaults},
      {"the settings saved", [&] { return vault_->set_masking_settings(MaskingSettings{true, {{"tckn", false}}, true}); },
       {{"Zeynep Kaya", EntityKind::Kurum}}, KindSet{}},
      {"the settings written as text",
       [&] { return vault_->set_setting("masking", R"({"enabled":true,"rules":{"tel":true},"askBeforeSend":true})"); },
       {{"Zeynep Kaya", EntityKind::Kurum}}, KindSet{EntityKind::Tel}},
      {"a transaction rolled back after an engine was built inside it",
       [&]() -> Status {
         // The engine built inside sees two names, one of them never committed. After the rollback
         // only one name is stored, so keeping that engine would mask by a name the vault does not
         // have.
         const Status rolled_back = vault_->in_transaction([&]() -> Status {
           EXPECT_TRUE(vault_->add_dictionary_entry("Ali Veli", EntityKind::Kisi).has_value());
           EXPECT_EQ(current()->dictionary().size(), 2u);
           return fail(AppError::other("vazgeçildi"));
         });
         EXPECT_FALSE(rolled_back.has_value());
         return {};
       },
       {{"Zeynep Kaya", EntityKind::Kurum}}, KindSet{EntityKind::Tel}},
      {"another connection's commit",
       [&]() -> Status {
         // The vault stays open here, so none of its own calls announces the change. The year 2999
         // makes this row later than the existing one, and it is expected last.
         const auto shell = sqlcipher_shell(path_, key_pragma(key_) +
                                                       "INSERT INTO dictionary (value, value_key, kind, created_at) "
                                                       "VALUES ('Deniz Ak', 'deniz ak', 'kisi', '2999-01-01T00:00:00Z');\n");
         EXPECT_EQ(shell.status, 0) << shell.output;
         return {};
       },
       {{"Zeynep Kaya", EntityKind::Kurum}, {"Deniz Ak", EntityKind::Kisi}}, KindSet{EntityKind::Tel}},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    const auto before = current();
    ASSERT_TRUE(change.apply().has_value());
    const auto after = current();
    // Both pointers are needed: equal content alone would not show that the engine was built
    // again.
    EXPECT_NE(after, before);
    EXPECT_EQ(after->dictionary(), change.dictionary);
    EXPECT_EQ(after->enabled_kinds(), change.kinds);
    EXPECT_EQ(current(), after);  // and kept again
  }
}

// A setting and a conversation's table are kept between reads; every way the file can
// change under them is seen by the next read.
TEST_F(RecordsTest, KeptReadsFollowEveryChange) {
  const std::string id = conversation();
  const auto tokens = [&] {
    std::vector<std::string> out;
    auto table = vault_->mapping_table(id);
    EXPECT_TRUE(table.has_value());
    if (table) {
      for (const MaskEntry& entry : table->entries()) out.push_back(entry.token);
    }
    return out;
  };
  const auto setting = [&] {
    auto value = vault_->setting("ai");
    EXPECT_TRUE(value.has_value());
    // An unset value reads as "yok" and a failed read as "hata", so a failure cannot pass for an
    // absent setting.
    return value ? value->value_or("yok") : "hata";
  };
  const MaskEntry ali{"[KİŞİ_1]", "Ali", EntityKind::Kisi, "KİŞİ ADI"};
  const MaskEntry veli{"[KİŞİ_2]", "Veli", EntityKind::Kisi, "KİŞİ ADI"};
  // These first reads happen before any write, so that an absent setting and an empty table are
  // also things the later reads must not go on repeating.
  EXPECT_EQ(setting(), "yok");
  EXPECT_EQ(tokens(), std::vector<std::string>{});

  struct Change {
    const char* what;
    // The function returns void so that the rows can use ASSERT inside it.
    std::function<void()> apply;
    std::string setting;
    std::vector<std::string> tokens;
  };
  const Change changes[] = {
      {"this connection's writes",
       [&] {
         ASSERT_TRUE(vault_->set_setting("ai", "bir").has_value());
         ASSERT_TRUE(vault_->save_mask_entries(id, std::vector<MaskEntry>{ali}).has_value());
       },
       "bir", {"[KİŞİ_1]"}},
      {"a transaction rolled back after reading its own writes",
       [&] {
         // The reads inside the transaction see the uncommitted values. After the rollback they
         // must be gone again: the setting returns to "bir" and the tokens from two to one.
         const Status rolled_back = vault_->in_transaction([&]() -> Status {
           EXPECT_TRUE(vault_->set_setting("ai", "geri alınacak").has_value());
           EXPECT_TRUE(vault_->save_mask_entries(id, std::vector<MaskEntry>{veli}).has_value());
           EXPECT_EQ(setting(), "geri alınacak");
           EXPECT_EQ(tokens(), (std::vector<std::string>{"[KİŞİ_1]", "[KİŞİ_2]"}));
           return fail(AppError::other("vazgeçildi"));
         });
         EXPECT_FALSE(rolled_back.has_value());
       },
       "bir", {"[KİŞİ_1]"}},
      {"another connection's commit",
       [&] {
         // This again leaves the vault open. The token [KİŞİ_2] is free to insert because the
         // rolled back row did not remain.
         const auto shell = sqlcipher_shell(
             path_, key_pragma(key_) + "UPDATE settings SET value = 'iki' WHERE key = 'ai';\n"
                                       "INSERT INTO mask_entries (conversation_id, token, real_value, real_key, kind, "
                                       "created_at) VALUES ('" + id + "', '[KİŞİ_2]', 'Veli', 'veli', 'kisi', "
                                       "'2026-01-01T00:00:00+00:00');\n");
         EXPECT_EQ(shell.status, 0) << shell.output;
       },
       "iki", {"[KİŞİ_1]", "[KİŞİ_2]"}},
      {"the conversation deleted", [&] { ASSERT_TRUE(vault_->delete_conversation(id).has_value()); }, "iki", {}},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.apply();
    // The last row deletes the conversation: its tokens vanish, while the setting stays "iki"
    // because it does not belong to a conversation.
    EXPECT_EQ(setting(), change.setting);
    EXPECT_EQ(tokens(), change.tokens);
    EXPECT_EQ(tokens(), change.tokens);  // and again, from what was kept
  }
}

TEST_F(RecordsTest, AutoLockMinutes) {
  // A new vault reads as 0 before anything is stored.
  EXPECT_EQ(*vault_->auto_lock_minutes(), 0u);
  // The limit itself is allowed: 24 hours × 60 = 1440 minutes. One more is refused and leaves the
  // stored value alone.
  ASSERT_TRUE(vault_->set_auto_lock_minutes(1440).has_value());
  EXPECT_EQ(*vault_->auto_lock_minutes(), 1440u);
  EXPECT_EQ(vault_->set_auto_lock_minutes(1441).error(),
            AppError::other("otomatik kilit süresi en fazla 24 saat olabilir"));
  EXPECT_EQ(*vault_->auto_lock_minutes(), 1440u);
  ASSERT_TRUE(vault_->set_auto_lock_minutes(0).has_value());
  EXPECT_EQ(*vault_->auto_lock_minutes(), 0u);
  struct Case {
    std::string stored;
    std::uint32_t read;
  };
  // Reading is strict about form: one leading plus is accepted, but spaces, a minus, a second plus
  // and empty text give 0. The largest 32-bit value, 4294967295, is read as it is, and one more
  // overflows and gives 0. The limit of 1440 applies when saving, not when reading.
  for (const Case& c : std::vector<Case>{{"abc", 0}, {"+15", 15}, {"-5", 0}, {"", 0}, {"4294967295", 4294967295u},
                                         {"4294967296", 0}, {" 5", 0}, {"5 ", 0}, {"++5", 0}}) {
    // UPDATE changes only a row that exists, so this depends on the earlier calls having stored
    // one.
    with_shell("UPDATE settings SET value = '" + c.stored + "' WHERE key = 'auto_lock_minutes';\n");
    EXPECT_EQ(*vault_->auto_lock_minutes(), c.read) << "'" << c.stored << "'";
  }
}

}  // namespace
}  // namespace orvane
