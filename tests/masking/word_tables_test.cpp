/*
 * Checks the built-in word tables at two levels: first the raw newline-separated entries and their
 * hash index, then the lexicon functions that answer questions from them. Keys must be folded
 * before any look-up, since neither level folds its argument. The first test walks the stored text
 * itself and asks the index for each entry, so the text and the index are tested against each
 * other. The later tests use fixed words to show which list answers for what.
 */
#include "masking/word_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "masking/lexicon.h"
#include "masking/turkish.h"

namespace orvane {
namespace {

using word_tables::WordTable;

// Cuts the stored text at each newline, so "a\nb\n" gives a and b. The last entry needs its
// newline too: without one, find returns npos, npos + 1 wraps to 0 and the loop stops advancing.
// The views point into the table's text and own nothing.
std::vector<std::string_view> entries_of(const WordTable& table) {
  std::vector<std::string_view> out;
  std::string_view rest = table.entries;
  while (!rest.empty()) {
    const std::size_t newline = rest.find('\n');
    out.push_back(rest.substr(0, newline));
    rest.remove_prefix(newline + 1);
  }
  return out;
}

// Every entry is stored folded, as detection looks words up, and is found through the
// hash index; the index has room for every entry and leaves half its slots empty.
TEST(WordTables, EveryEntryIsFoldedAndFound) {
  for (const WordTable* table : {&word_tables::kPlaces, &word_tables::kNeighbourhoods,
                                 &word_tables::kProperNouns, &word_tables::kLexicon}) {
    const auto entries = entries_of(*table);
    ASSERT_FALSE(entries.empty());
    ASSERT_TRUE(table->entries.ends_with('\n'));
    // A power of two has a single bit set, so 8 & 7 is 0 while 12 & 11 is 8. Zero would pass as
    // well, but the next check excludes it because the table has entries.
    EXPECT_EQ(table->slots.size() & (table->slots.size() - 1), 0u);
    EXPECT_GE(table->slots.size(), 2 * entries.size());
    // Misses are counted rather than reported one by one, so a broken table gives one failure,
    // identified by its first entry.
    std::size_t misses = 0;
    for (std::string_view entry : entries) {
      if (entry.empty() || fold_key(entry) != entry || !table->contains(entry)) ++misses;
    }
    EXPECT_EQ(misses, 0u) << entries.front();
  }
}

TEST(WordTables, LooksUpWholeEntriesOnly) {
  const WordTable& places = word_tables::kPlaces;
  ASSERT_TRUE(places.contains("kadıköy"));
  ASSERT_TRUE(places.contains("istanbul"));
  // The misses cover a cut word, a longer one, an unfolded one and strings containing the
  // separator. A key that spans two neighbouring entries or takes in a newline must not match,
  // even if those bytes occur in the stored text.
  for (std::string_view miss : {"", "kadıkö", "kadıköyx", "Kadıköy", "kadıköy\nistanbul", "istanbul\n",
                                "\nistanbul"}) {
    EXPECT_FALSE(places.contains(miss)) << miss;
  }
}

// Each case carries the function to ask, so the same word can be put to several lists: caferağa is
// a neighbourhood but not a place. An entry may also hold two words joined by one space, such as
// mimar sinan.
TEST(WordTables, DetectionReadsTheTablesThroughTheLexicon) {
  struct Case {
    bool (*test)(std::string_view);
    std::string_view word;
    bool expected;
  };
  const Case cases[] = {
      {lexicon::is_place, "kadıköy", true},
      {lexicon::is_place, "caferağa", false},
      {lexicon::is_neighbourhood, "caferağa", true},
      {lexicon::is_neighbourhood, "mimar sinan", true},
      {lexicon::is_common_word, "tutanağı", true},
      {lexicon::is_common_word, "kanunu", true},
      {lexicon::is_common_word, "yılmazgil", false},
      {lexicon::is_exact_common_word, "defne", true},
      {lexicon::is_proper_noun, "acar", true},
      // A proper noun that is also a place counts as a place only.
      {lexicon::is_proper_noun, "istanbul", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.test(c.word), c.expected) << c.word;
}

// The flags are independent, so a word may belong to several lists at once.
TEST(WordTables, OneLookUpAnswersForEveryShortList) {
  struct Case {
    std::string_view word;
    lexicon::Listed expected;
  };
  const Case cases[] = {
      {"kasım", {.given_name = true, .calendar = true}},  // a given name and a month
      {"zeynep", {.given_name = true}},
      {"sayın", {.title = true}},
      {"davalı", {.role = true}},
      {"bey", {.title_after = true}},
      {"pazartesi", {.calendar = true}},
      {"masa", {}},
      {"Sayın", {}},  // words are looked up folded
      {"", {}},
      {"sayın\nbey", {}},
  };
  for (const Case& c : cases) {
    const lexicon::Listed listed = lexicon::listed(c.word);
    // Comparing field by field makes a failure show which flag differs.
    EXPECT_EQ(listed.given_name, c.expected.given_name) << c.word;
    EXPECT_EQ(listed.title, c.expected.title) << c.word;
    EXPECT_EQ(listed.role, c.expected.role) << c.word;
    EXPECT_EQ(listed.title_after, c.expected.title_after) << c.word;
    EXPECT_EQ(listed.calendar, c.expected.calendar) << c.word;
    // The single-list questions give the same answers.
    EXPECT_EQ(lexicon::is_given_name(c.word), listed.given_name) << c.word;
    EXPECT_EQ(lexicon::is_title(c.word), listed.title) << c.word;
    EXPECT_EQ(lexicon::is_role(c.word), listed.role) << c.word;
    EXPECT_EQ(lexicon::is_title_after(c.word), listed.title_after) << c.word;
    EXPECT_EQ(lexicon::is_calendar_word(c.word), listed.calendar) << c.word;
  }
}

}  // namespace
}  // namespace orvane
