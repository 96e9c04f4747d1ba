/*
 * Checks the path from text to tokens and back. Masking finds spans, looks each value up in the
 * mapping table by its folded form, and writes the stored token or a new one numbered from that
 * label's counter; unmasking puts the table's values back. The table is the shared state: masking
 * adds new entries to it, so a later call with the same table continues both values and numbers.
 * Other tests split masking into detect and replace, which share a context of known values taken
 * from the table beforehand, and look up the dictionary's persons.
 */
#include "masking/engine.h"

#include <gtest/gtest.h>

#include "helpers.h"

namespace orvane {
namespace {

using testing::all_kinds;
using K = EntityKind;

// The label follows from the kind, not from the token: [IBAN_1] with kind Vkn carries the Vkn
// label, which is what the engine stores too.
MaskEntry entry(std::string token, std::string real, K kind) {
  return {std::move(token), std::move(real), kind, std::string(display_label(kind))};
}

// The engine's bookkeeping is the same with both detectors; these tests pin it with the
// seed detector, whose spans are fixed.
MaskingEngine engine(std::vector<DictEntry> dict = {}, KindSet kinds = all_kinds()) {
  return MaskingEngine(std::move(dict), std::move(kinds), true, Detector::Seed);
}

MaskingEngine current_engine(std::vector<DictEntry> dict = {}) {
  return MaskingEngine(std::move(dict), all_kinds(), true, Detector::Current);
}

TEST(Token, Format) {
  EXPECT_EQ(make_token(K::Kisi, 1), "[KİŞİ_1]");
  EXPECT_EQ(make_token(K::Vkn, 3), "[VKN_3]");
  EXPECT_EQ(make_token(K::Adres, 10), "[ADRES_10]");
}

TEST(Token, NumberParsing) {
  struct Case {
    const char* token;
    std::optional<std::uint32_t> number;
  };
  // Runs of brackets at both ends are stripped, and the number is what follows the last
  // underscore, so [A_B_12] gives 12. A plus sign is accepted, a minus or a blank is not.
  // 4294967295 is the largest 32-bit value; one more gives no number instead of wrapping round to
  // 0.
  const Case cases[] = {
      {"[KİŞİ_1]", 1},         {"[[KİŞİ_7]]]", 7},      {"[KİŞİ_+5]", 5},
      {"[KİŞİ_-1]", {}},       {"[KİŞİ_]", {}},         {"[KİŞİ_+]", {}},
      {"[KİŞİ_4294967295]", 4294967295u},               {"[KİŞİ_4294967296]", {}},
      {"[KİŞİ_1a]", {}},       {"[KİŞİ1]", {}},         {"[A_B_12]", 12},
      {"[KİŞİ_ 1]", {}},       {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(token_number(c.token), c.number) << c.token;
}

TEST(MappingTableTest, CountersFollowTheHighestNumberPerEntryKind) {
  MappingTable table = MappingTable::from_entries({
      entry("[KİŞİ_1]", "Selin Aydemir", K::Kisi),
      entry("[KİŞİ_3]", "Ali Kaya", K::Kisi),
      entry("[KURUM_9]", "Orvane", K::Kisi),  // keyed by the entry's kind, not the label
      entry("[TCKN_]", "10000000146", K::Tckn),
  });
  // The highest of 1, 3 and 9. The token that says KURUM counts here because its entry is of kind
  // Kisi, so KURUM stays at 0.
  EXPECT_EQ(table.counter(K::Kisi), 9u);
  EXPECT_EQ(table.counter(K::Kurum), 0u);
  // Without a number the token opens no counter, yet the entry is kept and can be looked up.
  EXPECT_FALSE(table.counters().contains("TCKN"));
  EXPECT_EQ(table.real_for_token("[TCKN_]"), "10000000146");
  EXPECT_EQ(table.real_for_token("[KİŞİ_2]"), std::nullopt);
  EXPECT_EQ(table.entries().size(), 4u);
}

TEST(MappingTableTest, LaterEntryTakesTheKeyOver) {
  MappingTable table = MappingTable::from_entries({
      entry("[KİŞİ_1]", "Selin Aydemir", K::Kisi),
      entry("[KİŞİ_2]", "SELİN  AYDEMİR", K::Kisi),
  });
  ASSERT_NE(table.find_by_key("selin aydemir"), nullptr);
  EXPECT_EQ(table.find_by_key("selin aydemir")->token, "[KİŞİ_2]");
}

TEST(Mask, EmptyText) {
  MappingTable table;
  const MaskOutcome out = engine().mask("", table);
  EXPECT_EQ(out.masked, "");
  EXPECT_TRUE(out.entries.empty());
  EXPECT_EQ(out.replaced, 0u);
}

TEST(Mask, MasterSwitchOff) {
  const std::string text = "TC 10000000146, ali@ornek.com, Sayın Selin Aydemir";
  MappingTable table = MappingTable::from_entries({entry("[KİŞİ_1]", "Selin Aydemir", K::Kisi)});
  // The text holds a dictionary word, a stored value and identifiers, so the unchanged result
  // comes from the switch, the false here.
  const MaskingEngine off({{"ali", K::Kisi}}, all_kinds(), false);
  const MaskOutcome out = off.mask(text, table);
  EXPECT_EQ(out.masked, text);
  EXPECT_EQ(out.replaced, 0u);
  EXPECT_TRUE(out.entries.empty());
  EXPECT_EQ(table.entries().size(), 1u);
  EXPECT_EQ(table.counter(K::Kisi), 1u);
}

TEST(Mask, SameValueSameToken) {
  MappingTable table;
  const MaskOutcome out =
      engine().mask("Selin Aydemir geldi. Selin Aydemir ve SELİN  AYDEMİR imzaladı.", table);
  // The doubled space and the capitals fold away, so three spans share one key. replaced counts
  // spans, entries the new rows. The row keeps the first spelling, so unmasking would write "Selin
  // Aydemir" in all three places.
  EXPECT_EQ(out.masked, "[KİŞİ_1] geldi. [KİŞİ_1] ve [KİŞİ_1] imzaladı.");
  EXPECT_EQ(out.replaced, 3u);
  EXPECT_EQ(out.entries, (std::vector<MaskEntry>{entry("[KİŞİ_1]", "Selin Aydemir", K::Kisi)}));
  EXPECT_EQ(table.entries(), out.entries);
}

TEST(Mask, NumbersContinueFromTheStoredTable) {
  MappingTable table = MappingTable::from_entries({
      entry("[KİŞİ_1]", "Selin Aydemir", K::Kisi),
      entry("[KİŞİ_3]", "Ali Kaya", K::Kisi),
  });
  const MaskOutcome out = engine().mask(
      "Ayşe Demir, IBAN TR33 0006 1005 1978 6457 8413 26, VKN 1234567890, Ali Kaya", table);
  // New names go on from the highest stored number, 3, and the gap at 2 is not filled. Ali Kaya is
  // in the table already, so it counts as replaced but is not among the new entries: 4 against 3.
  EXPECT_EQ(out.masked, "[KİŞİ_4], IBAN [IBAN_1], VKN [VKN_1], [KİŞİ_3]");
  EXPECT_EQ(out.replaced, 4u);
  EXPECT_EQ(out.entries, (std::vector<MaskEntry>{
                             entry("[KİŞİ_4]", "Ayşe Demir", K::Kisi),
                             entry("[IBAN_1]", "TR33 0006 1005 1978 6457 8413 26", K::Vkn),
                             entry("[VKN_1]", "1234567890", K::Vkn),
                         }));
  EXPECT_EQ(table.entries().size(), 5u);
  EXPECT_EQ(table.counter(K::Vkn), 1u);
  EXPECT_EQ(table.counter("IBAN"), 1u);
}

// IBANs and e-mail addresses get labels of their own; tokens stored before keep theirs,
// restore, and number on: an old "[VKN_2]" IBAN leaves tax numbers at 3 and IBANs at 1.
TEST(Mask, IbanAndEmailLabelsForNewValuesOnly) {
  MappingTable table = MappingTable::from_entries({
      entry("[VKN_2]", "TR33 0006 1005 1978 6457 8413 26", K::Vkn),
      entry("[TEL_1]", "eski@ornek.com", K::Tel),
      entry("[EPOSTA_4]", "yeni@ornek.com", K::Tel),
  });
  const MaskOutcome out = engine().mask(
      "TR33 0006 1005 1978 6457 8413 26, TR43 0006 7010 0000 0012 3456 78, VKN 1234567890, "
      "eski@ornek.com, ali@ornek.com, 0532 123 45 67",
      table);
  EXPECT_EQ(out.masked, "[VKN_2], [IBAN_1], VKN [VKN_3], [TEL_1], [EPOSTA_5], [TEL_2]");
  EXPECT_EQ(MaskingEngine::unmask("[VKN_2] [IBAN_1] [TEL_1] [EPOSTA_5]", table),
            "TR33 0006 1005 1978 6457 8413 26 TR43 0006 7010 0000 0012 3456 78 eski@ornek.com ali@ornek.com");
  for (const MaskEntry& e : out.entries) EXPECT_EQ(e.kind_label, display_label(e.kind)) << e.token;
}

TEST(Mask, ExistingValueKeepsItsTokenWhateverItsKind) {
  MappingTable table = MappingTable::from_entries({entry("[KURUM_1]", "Selin Aydemir", K::Kurum)});
  const MaskOutcome out = engine().mask("Sayın Selin Aydemir", table);
  // The lookup goes by value, not by kind: found as a person, stored as a company, the name keeps
  // the company's token and the person counter does not move.
  EXPECT_EQ(out.masked, "Sayın [KURUM_1]");
  EXPECT_EQ(out.replaced, 1u);
  EXPECT_TRUE(out.entries.empty());
  EXPECT_EQ(table.counter(K::Kisi), 0u);
}

TEST(Mask, MalformedStoredTokenIsReusedByValue) {
  MappingTable table = MappingTable::from_entries({
      entry("[KİŞİ_]", "Selin Aydemir", K::Kisi),
      entry("[KİŞİ_99999999999]", "Ayşe Demir", K::Kisi),  // does not fit in 32 bits
  });
  EXPECT_FALSE(table.counters().contains("KİŞİ"));
  EXPECT_EQ(table.real_for_token("[KİŞİ_]"), "Selin Aydemir");
  const MaskOutcome out = engine().mask("Selin Aydemir ile Ali Kaya ve Ayşe Demir", table);
  // Neither stored token yields a 32-bit number, so the counter starts at zero and the new name
  // gets 1. The oversized token still has the token shape, so unmasking looks it up as text and
  // restores it.
  EXPECT_EQ(out.masked, "[KİŞİ_] ile [KİŞİ_1] ve [KİŞİ_99999999999]");
  // Only token-shaped text is unmasked: [KİŞİ_] has no number and stays as written.
  EXPECT_EQ(MaskingEngine::unmask(out.masked, table), "[KİŞİ_] ile Ali Kaya ve Ayşe Demir");
}

TEST(Mask, DictionaryAndSpansHandedBack) {
  const MaskingEngine e({{"orvane", K::Kurum}}, enabled_kinds(default_rules()), true);
  MappingTable table;
  std::vector<Candidate> spans;
  const std::string text = "ORVANE'nin avukatı Av. Selin Aydemir (0532 123 45 67)";
  const MaskOutcome out = e.mask(text, table, spans);
  EXPECT_EQ(out.masked, "[KURUM_1]'nin avukatı Av. [KİŞİ_1] ([TEL_1])");
  // Spans are byte offsets into the original text, not the masked one. The end is exclusive, so
  // size() - 1 leaves the closing bracket out, and find() allows for the two-byte ı before the
  // name.
  EXPECT_EQ(spans, (std::vector<Candidate>{{0, 6, 100, K::Kurum},
                                           {text.find("Selin"), text.find(" ("), 55, K::Kisi},
                                           {text.find("0532"), text.size() - 1, 75, K::Tel}}));
}

TEST(MaskParts, APartOfAKnownNameTakesTheWholeNamesToken) {
  MappingTable table;
  const MaskOutcome out =
      current_engine().mask("Davacı Kerem Aydemir geldi. Kerem'in annesi AYDEMİR soyadını taşır.", table);
  // Kerem and AYDEMİR each belong to one known name, so they add no row. Unmasking would therefore
  // write the whole name where a part stood.
  EXPECT_EQ(out.masked, "Davacı [KİŞİ_1] geldi. [KİŞİ_1]'in annesi [KİŞİ_1] soyadını taşır.");
  EXPECT_EQ(out.replaced, 3u);
  EXPECT_EQ(out.entries, (std::vector<MaskEntry>{entry("[KİŞİ_1]", "Kerem Aydemir", K::Kisi)}));
}

TEST(MaskParts, APartOfAStoredNameTakesItsToken) {
  MappingTable table = MappingTable::from_entries({entry("[KİŞİ_4]", "Ayşe Yılmaz", K::Kisi)});
  const MaskOutcome out = current_engine().mask("Yılmaz ailesi ve AYŞE YILMAZ'ın kızı", table);
  EXPECT_EQ(out.masked, "[KİŞİ_4] ailesi ve [KİŞİ_4]'ın kızı");
  EXPECT_TRUE(out.entries.empty());
}

TEST(MaskParts, APartOfADictionaryNameCreatesTheWholeName) {
  MappingTable table;
  const MaskOutcome out = current_engine({{"Ayşe Yılmaz", K::Kisi}}).mask("Yılmaz aradı.", table);
  EXPECT_EQ(out.masked, "[KİŞİ_1] aradı.");
  // The name was not in the table yet; the new row holds the dictionary's whole name, not the
  // single word found in the text.
  EXPECT_EQ(out.entries, (std::vector<MaskEntry>{entry("[KİŞİ_1]", "Ayşe Yılmaz", K::Kisi)}));
}

TEST(MaskParts, APartSharedByTwoPeopleGetsItsOwnToken) {
  MappingTable table = MappingTable::from_entries({
      entry("[KİŞİ_1]", "Kasım Tunç", K::Kisi),
      entry("[KİŞİ_2]", "Hatice Tunç", K::Kisi),
  });
  const MaskOutcome out = current_engine().mask("Tunç ailesinden Kasım geldi.", table);
  // Tunç fits two persons, so neither token may stand for it and it gets the next number, 2 + 1,
  // as a value of its own. Kasım fits one person.
  EXPECT_EQ(out.masked, "[KİŞİ_3] ailesinden [KİŞİ_1] geldi.");
  EXPECT_EQ(out.entries, (std::vector<MaskEntry>{entry("[KİŞİ_3]", "Tunç", K::Kisi)}));
}

TEST(MaskParts, TheSeedDetectorHasNoParts) {
  MappingTable table = MappingTable::from_entries({entry("[KİŞİ_1]", "Ayşe Yılmaz", K::Kisi)});
  EXPECT_EQ(engine().mask("Yılmaz aradı.", table).masked, "Yılmaz aradı.");
}

// `detect` then `replace` on one context is `mask`, with both detectors: the same text,
// the same new entries, the same table afterwards; and `replace` without a context builds
// the same one from the table. The texts reuse table values, parts of known names and
// parts of names of the text itself.
TEST(MaskSteps, DetectThenReplaceIsMask) {
  const std::vector<DictEntry> dict = {{"Ayşe Yılmaz", K::Kisi}, {"Kuzey Lojistik A.Ş.", K::Kurum}};
  const std::vector<MaskEntry> rows = {entry("[KİŞİ_1]", "Mehmet Karaca", K::Kisi),
                                       entry("[KURUM_1]", "Mavi Deniz Ltd. Şti.", K::Kurum)};
  const std::string texts[] = {
      "Davacı Ayşe Yılmaz ile Mehmet Karaca görüştü; Yılmaz, Karaca'nın ofisine gitti.",
      "Kuzey Lojistik A.Ş. ile MAVİ DENİZ LTD. ŞTİ. arasında; Av. Selin Aydemir, Aydemir ve Selin.",
      "TC 10000000146, 0532 123 45 67, selin@ornek.com, 2024/187 E.",
      "",
  };
  for (Detector which : {Detector::Seed, Detector::Current}) {
    const MaskingEngine e(dict, all_kinds(), true, which);
    for (const std::string& text : texts) {
      // Each of the three ways starts from a fresh table, because masking and replacing add rows;
      // on a shared one the later runs would find the earlier runs' values.
      MappingTable by_mask = MappingTable::from_entries(rows);
      std::vector<Candidate> mask_spans;
      const MaskOutcome masked = e.mask(text, by_mask, mask_spans);

      MappingTable by_steps = MappingTable::from_entries(rows);
      const KnownValues known = e.known(by_steps);
      const std::vector<Candidate> spans = e.detect(text, known);
      EXPECT_EQ(spans, mask_spans) << text;
      const MaskOutcome stepped = e.replace(text, spans, by_steps, known);
      EXPECT_EQ(stepped.masked, masked.masked) << text;
      EXPECT_EQ(stepped.entries, masked.entries) << text;
      EXPECT_EQ(stepped.replaced, masked.replaced) << text;
      EXPECT_EQ(by_steps.entries(), by_mask.entries()) << text;

      MappingTable by_replace = MappingTable::from_entries(rows);
      EXPECT_EQ(e.replace(text, e.detect(text, &by_replace), by_replace).masked, masked.masked) << text;
    }
  }
}

// A context is the table as it stood: a value the table gains later is not in it.
TEST(MaskSteps, TheContextIsTheTableWhenItWasTaken) {
  const MaskingEngine e = current_engine();
  MappingTable table;
  const KnownValues before = e.known(table);
  // Added after the context was taken. The text is all lower case, so no capitalised run can match
  // and a hit has to come from the table.
  table.insert(entry("[KURUM_1]", "Kuzey Yıldızı Pazarlama", K::Kurum));
  const std::string text = "kuzey yıldızı pazarlama ile görüşüldü.";
  EXPECT_TRUE(e.detect(text, before).empty());
  const std::vector<Candidate> found = e.detect(text, e.known(table));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(text.substr(found[0].start, found[0].end - found[0].start), "kuzey yıldızı pazarlama");
}

TEST(Unmask, TheTablesTokensOnly) {
  const MappingTable table = MappingTable::from_entries({
      entry("[KİŞİ_1]", "Selin Aydemir", K::Kisi),
      entry("[KURUM_1]", "Orvane A.Ş.", K::Kurum),
  });
  EXPECT_EQ(MaskingEngine::unmask("[KİŞİ_1], [KURUM_1] adına", table),
            "Selin Aydemir, Orvane A.Ş. adına");
  EXPECT_EQ(MaskingEngine::unmask("[KİŞİ_99] [MADDE_1] KİŞİ_12 [KİŞİ_1", table),
            "[KİŞİ_99] [MADDE_1] KİŞİ_12 [KİŞİ_1");
  // The inner brackets belong to the token and go with it, while the outer pair is text and stays,
  // unlike in token_number, which strips the whole run.
  EXPECT_EQ(MaskingEngine::unmask("[KİŞİ_1]'in [[KİŞİ_1]]", table),
            "Selin Aydemir'in [Selin Aydemir]");
  EXPECT_EQ(MaskingEngine::unmask("", table), "");
}

TEST(Unmask, RoundTrip) {
  const std::string text =
      "Davacı Selin Aydemir (TC 10000000146) vekili Av. Mehmet Kaya, Mavi Deniz Ltd. Şti. "
      "aleyhine 2024/187 E. sayılı dosyada; iletişim: selin@ornek.com, 0532 123 45 67.";
  MappingTable table;
  const MaskOutcome out = engine().mask(text, table);
  // Two persons, the TCKN, the company, the case number, the e-mail and the phone. Each value
  // occurs once, so its stored spelling is the one in the text and the round trip is exact.
  EXPECT_EQ(out.replaced, 7u);
  EXPECT_EQ(MaskingEngine::unmask(out.masked, table), text);
}

// The dictionary's persons, compared folded; not its companies, not a name written with a
// suffix, and nothing with the seed detector (which keeps no index of persons).
TEST(KnowsPerson, TheDictionarysPersonsFolded) {
  const std::vector<DictEntry> dict = {{"Ahmet Yılmaz", K::Kisi}, {"Kaya Holding", K::Kurum}};
  const MaskingEngine current = current_engine(dict);
  const MaskingEngine seed = engine(dict);
  // A match needs the whole name: Ahmet alone is a part, and Ayşe Kaya merely shares a word with
  // the company.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"Ahmet Yılmaz", true},    {"AHMET  YILMAZ", true}, {"Ahmet Yılmaz'ın", false},
      {"Kaya Holding", false},   {"Ayşe Kaya", false},    {"Ahmet", false},
  };
  for (const auto& [name, known] : cases) {
    EXPECT_EQ(current.knows_person(name), known) << name;
    EXPECT_FALSE(seed.knows_person(name)) << name;
  }
  // With the master switch off nothing is indexed.
  EXPECT_FALSE(MaskingEngine(dict, all_kinds(), false, Detector::Current).knows_person("Ahmet Yılmaz"));
}

}  // namespace
}  // namespace orvane
