// Masking and unmasking over arbitrary bytes: tokens replace exactly the detected spans,
// and unmasking a masked text gives back the text, each value in the form first met.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_common.h"
#include "masking/engine.h"

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input = fuzz::split_input(data, size);
  const MaskingEngine engine(std::move(input.dictionary), input.enabled, true);
  MappingTable table;
  std::vector<Candidate> spans;
  const MaskOutcome outcome = engine.mask(input.text, table, spans);
  fuzz::check_candidates(input.text, spans, input.enabled);
  fuzz::check(outcome.replaced == spans.size(), "replaced differs from the span count");
  fuzz::check(outcome.entries.size() == table.entries().size(), "entries differ from the table");

  if (input.text.find('[') == std::string_view::npos) {
    // A value met again in another case or spacing shares the first form's token, so
    // the round trip restores that first form.
    std::string expected;
    std::size_t last = 0;
    for (const Candidate& c : spans) {
      expected.append(input.text.substr(last, c.start - last));
      const MaskEntry* entry = table.find_by_key(fold_key(input.text.substr(c.start, c.end - c.start)));
      fuzz::check(entry != nullptr, "a masked value is missing from the table");
      expected.append(entry->real);
      last = c.end;
    }
    expected.append(input.text.substr(last));
    fuzz::check(MaskingEngine::unmask(outcome.masked, table) == expected, "unmask(mask(t)) differs");
  } else {
    (void)MaskingEngine::unmask(input.text, table);
  }

  // Masking the same text again reuses every token and creates nothing.
  const MaskOutcome again = engine.mask(input.text, table);
  fuzz::check(again.entries.empty() && again.masked == outcome.masked, "second mask differs");
  return 0;
}
