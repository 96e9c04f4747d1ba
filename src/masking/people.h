// The people a conversation knows by name — the dictionary's persons, the mapping table's
// persons and the longer names found in the text being masked — indexed by the words of
// their names, so that a part of a known name ("Ayşe", "YILMAZ'ın" after "Ayşe Yılmaz")
// is masked too, and with the whole name's token: the AI still sees one person.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "masking/word_set.h"

namespace orvane {

class PeopleIndex {
 public:
  // Indexes a name of two or more words (anything shorter is no name with parts). Words
  // of fewer than three letters, initials and legal terms are not indexed.
  void add(std::string_view name);

  bool empty() const { return names_.empty(); }
  bool has_word(std::string_view folded_word) const { return owners_.contains(folded_word); }
  // True when the index holds the whole name with this `fold_key`.
  bool has_name(const std::string& key) const { return by_key_.contains(key); }

  struct Person {
    std::string key;    // fold_key of the name
    std::string value;  // the name as first met
  };
  // The people whose names hold every one of the folded words.
  void owners(const std::vector<std::string>& folded_words, std::vector<const Person*>& out) const;

 private:
  std::vector<Person> names_;
  std::unordered_map<std::string, std::uint32_t> by_key_;
  WordMap<std::vector<std::uint32_t>> owners_;
};

// The folded words of a name as the index splits them.
std::vector<std::string> name_words(std::string_view name);

}  // namespace orvane
