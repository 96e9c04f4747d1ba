// Detection: the spans of personal data in one text.
//
// Sources, most trusted first: the user's dictionary (whole-word, case- and
// whitespace-insensitive), checksum-confirmed identifiers, contact data, case numbers,
// companies, addresses and names. Only enabled kinds are kept, then overlaps are
// resolved so that every byte belongs to at most one span. The result is sorted by
// start; offsets are byte offsets on character boundaries. Detection never fails, keeps
// no mutable state and takes time linear in the text; shared tables are built once per
// process.
//
// Two detectors exist: `detect` (the one the program uses) and `detect_seed` (the first
// rules, kept unchanged for `orvane mask --detector seed` and for comparison); the engine
// reaches them through one interface (detector.h).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "masking/candidate.h"
#include "masking/dictionary.h"
#include "masking/folded.h"
#include "masking/kinds.h"
#include "masking/people.h"
#include "masking/seed_detect.h"

namespace orvane {

// A value the conversation has already masked (a row of its mapping table): found again
// wherever it reappears, like a dictionary entry.
struct KnownValue {
  std::string value;
  EntityKind kind = EntityKind::Kisi;
};

// What one call knows before it reads its text: the values the conversation has already
// masked, as a matcher that finds them again wherever they reappear, and its people, whose
// names' parts are masked too. Built once per call, from the mapping table as it stands
// when the call begins, and used by detection and replacement alike.
class KnownValues {
 public:
  // Nothing known.
  KnownValues();
  // The matcher keeps copies of the folded values; the views may end after this.
  explicit KnownValues(std::span<const ValueRef> values);

  const DictionaryMatcher& matcher() const { return matcher_; }
  const PeopleIndex& people() const { return people_; }

 private:
  DictionaryMatcher matcher_;
  PeopleIndex people_;
};

// `dictionary_people` indexes the dictionary's persons (built once with the dictionary);
// their parts are masked where they appear alone, and so are those of `known`'s people.
std::vector<Candidate> detect(std::string_view text, const DictionaryMatcher& dictionary,
                              const KindSet& enabled, const KnownValues& known,
                              const PeopleIndex* dictionary_people);
// The same, preparing the dictionary and the known values for this one text.
std::vector<Candidate> detect(std::string_view text, const std::vector<DictEntry>& dictionary,
                              const KindSet& enabled, std::span<const KnownValue> known = {});

}  // namespace orvane
