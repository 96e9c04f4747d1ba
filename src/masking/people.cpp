#include "masking/people.h"

#include <algorithm>

#include "masking/lexicon.h"
#include "masking/turkish.h"
#include "masking/words.h"

namespace orvane {

std::vector<std::string> name_words(std::string_view name) {
  std::vector<std::string> out;
  const Words words(name);
  out.reserve(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    const Word& w = words[i];
    if (!w.letters || w.chars < 3 || lexicon::is_legal_term(w.folded) || lexicon::is_title(w.folded)) continue;
    out.emplace_back(w.folded);
  }
  return out;
}

void PeopleIndex::add(std::string_view name) {
  if (name.find_first_of(" \t\n\r") == std::string_view::npos) return;
  std::string key = fold_key(name);
  if (by_key_.contains(key)) return;
  // The words of the folded name are the name's words folded (folding keeps letters
  // letters and digits digits, one character for one), and need no folding themselves.
  std::vector<std::string> words = name_words(key);
  if (words.size() < 2) return;
  const auto id = static_cast<std::uint32_t>(names_.size());
  by_key_.emplace(key, id);
  names_.push_back({std::move(key), std::string(name)});
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  for (std::string& w : words) owners_[std::move(w)].push_back(id);
}

void PeopleIndex::owners(const std::vector<std::string>& folded_words, std::vector<const Person*>& out) const {
  // Each word's owners are in ascending order (people are only appended): walk the
  // shortest list and look the others up by halving, so that a common given name among
  // thousands of dictionary names costs a few steps per owner, not a scan of every list.
  std::vector<const std::vector<std::uint32_t>*> lists;
  lists.reserve(folded_words.size());
  for (const std::string& word : folded_words) {
    const auto found = owners_.find(word);
    if (found == owners_.end()) return;
    lists.push_back(&found->second);
  }
  if (lists.empty()) return;
  std::sort(lists.begin(), lists.end(), [](const auto* a, const auto* b) { return a->size() < b->size(); });
  for (std::uint32_t id : *lists.front()) {
    const bool all = std::all_of(lists.begin() + 1, lists.end(), [id](const auto* list) {
      return std::binary_search(list->begin(), list->end(), id);
    });
    if (all) out.push_back(&names_[id]);
  }
}

}  // namespace orvane
