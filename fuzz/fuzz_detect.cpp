// Detection over arbitrary bytes, kinds and dictionaries.
#include <cstddef>
#include <cstdint>

#include "fuzz_common.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::FuzzInput input = fuzz::split_input(data, size);
  const auto spans = detect(input.text, input.dictionary, input.enabled);
  fuzz::check_candidates(input.text, spans, input.enabled);
  return 0;
}
