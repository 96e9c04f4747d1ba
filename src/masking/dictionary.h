// The user's dictionary prepared for searching: all entries' folded keys are found in one
// pass over the folded text (an Aho–Corasick automaton), whatever the dictionary's size.
// The hits come out exactly as searching each entry in turn with `FoldedText::find_all`
// would give them: entries in dictionary order, each entry's spans by start.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "masking/candidate.h"
#include "masking/folded.h"
#include "masking/kinds.h"

namespace orvane {

struct DictEntry {
  std::string value;
  EntityKind kind = EntityKind::Kisi;
  friend bool operator==(const DictEntry&, const DictEntry&) = default;
};

// A value to search for, viewed where it is kept (a dictionary entry, a mapping table row).
struct ValueRef {
  std::string_view value;
  EntityKind kind = EntityKind::Kisi;
};

class DictionaryMatcher {
 public:
  explicit DictionaryMatcher(const std::vector<DictEntry>& dictionary);
  // The matcher keeps its own copies of the folded values; the views may end after this.
  explicit DictionaryMatcher(std::span<const ValueRef> values);
  ~DictionaryMatcher();
  DictionaryMatcher(DictionaryMatcher&&) noexcept;
  DictionaryMatcher& operator=(DictionaryMatcher&&) noexcept;

  bool empty() const;
  // Appends (span, 100, entry kind) for every accepted hit.
  void find(const FoldedText& text, std::vector<Candidate>& out) const;

 private:
  struct Automaton;
  std::unique_ptr<Automaton> automaton_;
};

}  // namespace orvane
