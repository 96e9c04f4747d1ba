// Values a text names in their proper form and writes again elsewhere in another case or
// without Turkish letters, as chat exports and quick notes do: "sukru ocak" after
// "Şükrü Ocak", "toprak yapi market" after "Toprak Yapı Market Ltd. Şti.". The people and
// companies found so far are looked for again by their words' `ascii_skeleton`:
//   - a company by its name without the legal form, two words or more;
//   - a person by the whole name, and, in lower case, by each part of it; a part that is
//     also a common word ("gunes", "su") only where a typed name has its cue ("su hanim",
//     "esim gunes").
// In a line typed in lower case (`rules::typed_lines`) the last word may carry a suffix
// typed without an apostrophe ("toprak yapinin"): the span ends where the name does.
#pragma once

#include <string_view>
#include <vector>

#include "masking/candidate.h"
#include "masking/line_wraps.h"
#include "masking/rules.h"
#include "masking/words.h"

namespace orvane {

// `words` are those of `lines`' joined text; `kept` (sorted, free of overlaps) and the
// spans appended to `out` are in the text's offsets and lie outside every kept span.
// `typed` are the lines of `words` typed in lower case (`rules::typed_lines`).
void find_written_again(std::string_view text, const Words& words, const JoinedLines& lines,
                        const rules::TypedLines& typed, const std::vector<Candidate>& kept,
                        std::vector<Candidate>& out);

}  // namespace orvane
