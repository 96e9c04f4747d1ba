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
// rules, kept unchanged for `orvane mask --detector seed` and for comparison).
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

enum class Detector { Seed, Current };

// A value the conversation has already masked (a row of its mapping table): found again
// wherever it reappears, like a dictionary entry.
struct KnownValue {
  std::string value;
  EntityKind kind = EntityKind::Kisi;
};

// `dictionary_people` indexes the dictionary's persons (built once with the dictionary);
// their parts are masked where they appear alone.
std::vector<Candidate> detect(std::string_view text, const DictionaryMatcher& dictionary,
                              const KindSet& enabled, std::span<const KnownValue> known = {},
                              const PeopleIndex* dictionary_people = nullptr);
std::vector<Candidate> detect(std::string_view text, const std::vector<DictEntry>& dictionary,
                              const KindSet& enabled, std::span<const KnownValue> known = {});

}  // namespace orvane
