// Detection as the masking engine sees it: one interface, two detectors. The engine asks
// its detector for a call's context (what the conversation already knows), for the spans
// of a text, and for the whole names that parts of names stand for; it never asks which
// detector it holds.
//
// - The current detector (`detect`): the dictionary, the values the conversation has
//   already masked, the rules, then the parts of every known name; a part of exactly one
//   known person's name is replaced by that person's token.
// - The first detector (`detect_seed`): the dictionary and its ten fixed rules, unchanged
//   for `orvane mask --detector seed`; it reads no mapping table and resolves no parts.
//
// A detector is built once per dictionary, is immutable and may be shared between threads.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "masking/candidate.h"
#include "masking/detect.h"
#include "masking/dictionary.h"
#include "masking/kinds.h"
#include "masking/people.h"

namespace orvane {

// Which detector to build (the command line's `--detector`).
enum class Detector { Seed, Current };

// The known people one replacement may hand a part of a name to: the conversation's
// (from the call's context), this text's longer names and the dictionary's. Empty: every
// span keeps a token of its own.
class PartOwners {
 public:
  PartOwners() = default;
  PartOwners(const PeopleIndex* known, PeopleIndex text, const PeopleIndex* dictionary)
      : known_(known), text_(std::move(text)), dictionary_(dictionary) {}

  // The one person whose name holds every word of the value with this `fold_key`, when
  // exactly one does and the value is not that whole name.
  const PeopleIndex::Person* owner(const std::string& key) const;

 private:
  const PeopleIndex* known_ = nullptr;
  PeopleIndex text_;
  const PeopleIndex* dictionary_ = nullptr;
};

class SpanDetector {
 public:
  virtual ~SpanDetector() = default;

  // The context of one call, from the values the conversation has already masked (the
  // views need only last the call); it is handed to `detect` and `part_owners`.
  virtual KnownValues known(std::span<const ValueRef> values) const = 0;
  // The final candidates of the text among the enabled kinds: sorted by start, free of
  // overlaps.
  virtual std::vector<Candidate> detect(std::string_view text, const KindSet& enabled,
                                        const KnownValues& known) const = 0;
  // Who the person spans among `spans` (those about to be replaced in `text`) may stand
  // for. The result refers to `known` and to this detector.
  virtual PartOwners part_owners(std::string_view text, std::span<const Candidate> spans,
                                 const KnownValues& known) const = 0;
  // True when the dictionary holds this person's whole name (compared folded) and the
  // detector finds it and its parts already: knowing it again changes nothing it finds.
  virtual bool knows_person(std::string_view name) const = 0;
};

// The detector for a dictionary (entries of every kind; the caller leaves out what it
// does not want found).
std::shared_ptr<const SpanDetector> make_detector(Detector which, const std::vector<DictEntry>& dictionary);

}  // namespace orvane
