// Detection: the spans of personal data in one text.
//
// Sources, most trusted first: the user's dictionary (whole-word, case- and
// whitespace-insensitive), checksum-confirmed identifiers, contact data, case numbers,
// companies, addresses and names. Only enabled kinds are kept, then overlaps are
// resolved so that every byte belongs to at most one span. The result is sorted by
// start; offsets are byte offsets on character boundaries. Detection never fails and
// keeps no mutable state; compiled patterns are built once per process and shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "masking/folded.h"
#include "masking/kinds.h"

namespace orvane {

struct DictEntry {
  std::string value;
  EntityKind kind = EntityKind::Kisi;
  friend bool operator==(const DictEntry&, const DictEntry&) = default;
};

struct Candidate {
  std::size_t start = 0;
  std::size_t end = 0;
  std::uint8_t confidence = 0;
  EntityKind kind = EntityKind::Kisi;
  friend bool operator==(const Candidate&, const Candidate&) = default;
};

// How much each source is trusted.
namespace confidence {
inline constexpr std::uint8_t kDictionary = 100;
inline constexpr std::uint8_t kTckn = 90;
inline constexpr std::uint8_t kIban = 85;
inline constexpr std::uint8_t kVkn = 80;
inline constexpr std::uint8_t kEmail = 78;
inline constexpr std::uint8_t kPhone = 75;
inline constexpr std::uint8_t kEsas = 70;
inline constexpr std::uint8_t kKurum = 60;
inline constexpr std::uint8_t kTitledName = 55;
inline constexpr std::uint8_t kAdres = 45;
inline constexpr std::uint8_t kCapitalRun = 30;
}  // namespace confidence

// A dictionary prepared for searching: all entries' folded keys are found in one pass
// over the folded text, whatever the dictionary's size. The hits come out exactly as
// searching each entry in turn with `FoldedText::find_all` would give them: entries in
// dictionary order, each entry's spans by start.
class DictionaryMatcher {
 public:
  explicit DictionaryMatcher(const std::vector<DictEntry>& dictionary);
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

std::vector<Candidate> detect(std::string_view text, const std::vector<DictEntry>& dictionary,
                              const KindSet& enabled);
// The same with a prepared dictionary (reused across calls).
std::vector<Candidate> detect(std::string_view text, const DictionaryMatcher& dictionary,
                              const KindSet& enabled);

// Keeps the most trusted of overlapping candidates (confidence, then length, then start,
// then push order), and returns the kept ones sorted by start.
std::vector<Candidate> resolve_overlaps(std::vector<Candidate> candidates);

// True when the folded word is a stopword stem, or begins with a stem of five or more
// characters.
bool is_stopword(std::string_view folded_word);

}  // namespace orvane
