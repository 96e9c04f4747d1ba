// Small helpers shared by the masking tests.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "masking/detect.h"
#include "masking/kinds.h"

namespace orvane::testing {

// A detected span shown by its text, for readable expectations.
struct Hit {
  std::string text;
  EntityKind kind;
  int confidence;
  friend bool operator==(const Hit&, const Hit&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Hit& h) {
    return os << "{\"" << h.text << "\", " << rule_id(h.kind) << ", " << h.confidence << "}";
  }
};

// This includes the address kind, which seed_default_rules() leaves off, so hits() looks for
// addresses too unless a test passes a narrower set.
inline KindSet all_kinds() { return KindSet(kAllEntityKinds.begin(), kAllEntityKinds.end()); }

inline std::vector<Hit> hits(std::string_view text, const std::vector<DictEntry>& dictionary = {},
                             const KindSet& enabled = all_kinds()) {
  std::vector<Hit> out;
  for (const Candidate& c : detect_seed(text, dictionary, enabled)) {
    // Offsets count bytes and the end is exclusive: 4 to 12 takes 8 bytes. The order of the
    // candidates is kept, so expected lists must follow it.
    out.push_back({std::string(text.substr(c.start, c.end - c.start)), c.kind, c.confidence});
  }
  return out;
}

}  // namespace orvane::testing
