#include "masking/people.h"

#include <algorithm>

#include "masking/lexicon.h"
#include "masking/turkish.h"
#include "masking/words.h"

namespace orvane {

std::vector<std::string> name_words(std::string_view name) {
  std::vector<std::string> out;
  const Words words(name);
  for (std::size_t i = 0; i < words.size(); ++i) {
    const Word& w = words[i];
    if (!w.letters || w.chars < 3 || lexicon::is_legal_term(w.folded) || lexicon::is_title(w.folded)) continue;
    out.push_back(w.folded);
  }
  return out;
}

void PeopleIndex::add(std::string_view name) {
  if (name.find_first_of(" \t\n\r") == std::string_view::npos) return;
  std::string key = fold_key(name);
  if (by_key_.contains(key)) return;
  std::vector<std::string> words = name_words(name);
  if (words.size() < 2) return;
  const auto id = static_cast<std::uint32_t>(names_.size());
  by_key_.emplace(key, id);
  names_.push_back({std::move(key), std::string(name)});
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
  for (std::string& w : words) owners_[std::move(w)].push_back(id);
}

void PeopleIndex::owners(const std::vector<std::string>& folded_words, std::vector<const Person*>& out) const {
  if (folded_words.empty()) return;
  const auto first = owners_.find(folded_words.front());
  if (first == owners_.end()) return;
  for (std::uint32_t id : first->second) {
    const Person& p = names_[id];
    bool all = true;
    for (std::size_t k = 1; k < folded_words.size() && all; ++k) {
      const auto it = owners_.find(folded_words[k]);
      all = it != owners_.end() && std::find(it->second.begin(), it->second.end(), id) != it->second.end();
    }
    if (all) out.push_back(&p);
  }
}

}  // namespace orvane
