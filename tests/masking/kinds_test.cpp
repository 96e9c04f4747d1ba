/*
 * Pins the outward contract of the entity kinds: their fixed texts, the way a map of rule switches
 * becomes a set of kinds, and the JSON they are written to and read from. The rule id ties these
 * together, since it is the key in the rules, the JSON value and the input of the reverse lookup.
 * Lookups are expected to be exact, and refused input has to give an error that helps the caller.
 * The tests share no state and can run in any order.
 */
#include "masking/kinds.h"

#include <gtest/gtest.h>

#include "masking/kinds_json.h"

namespace orvane {
namespace {

TEST(EntityKind, FixedTexts) {
  struct Row {
    EntityKind kind;
    const char* rule;
    const char* token;
    const char* display;
  };
  // The order of the rows matters: row i is compared with kAllEntityKinds[i], so reordering that
  // list fails here too. A new kind needs a row at its own position to be checked.
  const Row rows[] = {
      {EntityKind::Tckn, "tckn", "TCKN", "T.C. KİMLİK NO"},
      {EntityKind::Vkn, "vkn", "VKN", "VERGİ NO / IBAN"},
      {EntityKind::Tel, "tel", "TEL", "TELEFON / E-POSTA"},
      {EntityKind::Esas, "esas", "ESAS", "ESAS NO"},
      {EntityKind::Kisi, "kisi", "KİŞİ", "KİŞİ ADI"},
      {EntityKind::Kurum, "kurum", "KURUM", "KURUM"},
      {EntityKind::Adres, "adres", "ADRES", "ADRES"},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    EXPECT_EQ(kAllEntityKinds[i], r.kind);
    EXPECT_EQ(rule_id(r.kind), r.rule);
    EXPECT_EQ(token_label(r.kind), r.token);
    EXPECT_EQ(display_label(r.kind), r.display);
    EXPECT_EQ(entity_kind_from_rule_id(r.rule), r.kind);
  }
  // The escapes demand the precomposed letters U+0130 and U+015E. A label spelled with combining
  // marks would look the same in the table above but differ in bytes.
  EXPECT_EQ(token_label(EntityKind::Kisi), "K\u0130\u015E\u0130");
}

TEST(EntityKind, FromRuleIdIsExact) {
  // No trimming, case folding or letter folding is accepted, and "iban" fails because it appears
  // only in a display label, not as a rule id.
  for (const char* text : {"TCKN", " tckn", "tckn ", "kişi", "", "iban"}) {
    EXPECT_EQ(entity_kind_from_rule_id(text), std::nullopt) << text;
  }
}

TEST(MaskingRulesTest, DefaultsAndEnabledKinds) {
  const MaskingRules defaults = default_rules();
  EXPECT_EQ(defaults.size(), 7u);
  EXPECT_EQ(enabled_kinds(defaults), (KindSet{kAllEntityKinds.begin(), kAllEntityKinds.end()}));
  // The first detector keeps its own defaults: every kind but the address.
  const MaskingRules seed = seed_default_rules();
  EXPECT_EQ(seed.size(), 7u);
  EXPECT_EQ(enabled_kinds(seed),
            (KindSet{EntityKind::Tckn, EntityKind::Vkn, EntityKind::Tel, EntityKind::Esas,
                     EntityKind::Kisi, EntityKind::Kurum}));

  MaskingRules only_adres;
  // Each rule is present here, six of them with false, so this covers switched-off rules as
  // distinct from absent ones.
  for (EntityKind k : kAllEntityKinds) only_adres[std::string(rule_id(k))] = k == EntityKind::Adres;
  EXPECT_EQ(enabled_kinds(only_adres), KindSet{EntityKind::Adres});
  EXPECT_TRUE(enabled_kinds(MaskingRules{}).empty());
  // Unknown keys are skipped; an absent rule is off.
  EXPECT_EQ(enabled_kinds(MaskingRules{{"iban", true}, {"tel", true}}), KindSet{EntityKind::Tel});
}

TEST(MaskingRulesTest, FirstUnknownRuleInKeyOrder) {
  EXPECT_EQ(first_unknown_rule(default_rules()), std::nullopt);
  // Both "iban" and "zz" are unknown; "iban" sorts first. Its value is false, which shows that the
  // key alone decides.
  EXPECT_EQ(first_unknown_rule(MaskingRules{{"tckn", true}, {"iban", false}, {"zz", true}}), "iban");
}

TEST(EntityKindJson, WrittenAsRuleId) {
  EXPECT_EQ(Json(EntityKind::Kurum), Json("kurum"));
  const MaskEntry entry{"[KİŞİ_1]", "Selin Aydemir", EntityKind::Kisi, "KİŞİ ADI"};
  // Comparing the dumped string, not the parsed object, also fixes the order of the keys and keeps
  // the Turkish letters unescaped.
  EXPECT_EQ(Json(entry).dump(),
            R"({"token":"[KİŞİ_1]","real":"Selin Aydemir","kind":"kisi","kindLabel":"KİŞİ ADI"})");
}

TEST(EntityKindJson, ReadsStringOrOneKeyObject) {
  EXPECT_EQ(entity_kind_from_json(Json("kurum")), EntityKind::Kurum);
  EXPECT_EQ(entity_kind_from_json(Json::parse(R"({"adres": null})")), EntityKind::Adres);
  for (const char* bad : {R"("KURUM")", R"("kişi")", "3", "null", R"({"kisi":null,"tel":null})",
                          R"({"KISI":null})", R"(["kisi"])"}) {
    const auto decoded = entity_kind_from_json(Json::parse(bad));
    ASSERT_FALSE(decoded.has_value()) << bad;
    // The message has to list each accepted rule id, whatever the kind of mistake.
    for (EntityKind k : kAllEntityKinds) {
      EXPECT_NE(decoded.error().find(std::string(rule_id(k))), std::string::npos) << decoded.error();
    }
  }
}

TEST(EntityKindJson, CommandArgumentErrorNamesTheKey) {
  const Json args = Json::parse(R"({"value": "Selin", "kind": "insan"})");
  Args reader("dictionary_add", args);
  reader.text("value");
  reader.value<EntityKind>("kind", entity_kind_from_json);
  ASSERT_TRUE(reader.failed());
  EXPECT_NE(reader.error().find("kind"), std::string::npos);
  EXPECT_NE(reader.error().find("insan"), std::string::npos);
}

}  // namespace
}  // namespace orvane
