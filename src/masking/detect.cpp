#include "masking/detect.h"

namespace orvane {

std::vector<Candidate> detect(std::string_view text, const std::vector<DictEntry>& dictionary,
                              const KindSet& enabled, std::span<const KnownValue> known) {
  return detect(text, DictionaryMatcher(dictionary), enabled, known);
}

std::vector<Candidate> detect(std::string_view text, const DictionaryMatcher& dictionary,
                              const KindSet& enabled, std::span<const KnownValue> known) {
  (void)known;
  return detect_seed(text, dictionary, enabled);
}

}  // namespace orvane
