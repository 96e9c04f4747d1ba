// Both detectors over arbitrary bytes, kinds and dictionaries.
#include <cstddef>
#include <cstdint>

#include "fuzz_common.h"

using namespace orvane;

// Both detectors get the same text, dictionary and kinds and must meet the same span rules; their
// results are not compared with each other.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::FuzzInput input = fuzz::split_input(data, size);
  fuzz::check_candidates(input.text, detect(input.text, input.dictionary, input.enabled), input.enabled);
  fuzz::check_candidates(input.text, detect_seed(input.text, input.dictionary, input.enabled), input.enabled);
  return 0;
}
