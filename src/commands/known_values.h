// Masking a text again against the values a conversation's table already holds, before
// the text goes out once more (an answer that came back, a message pasted by hand). An
// answer repeats a value in forms detection would not find on its own: a number with
// other separators ("100 000 001 46", "0532-123-45-67"), a name in capitals or with its
// spaces changed. So a value made of digits (a T.C. kimlik or tax number, an IBAN, a
// phone) is found by its digits and letters whatever stands between them, a phone also
// with or without its country code or leading zero; any other value by its folded form
// (Turkish lower case, runs of white space as one), as whole words. Longer values are
// masked first, so a value inside a longer one goes with it.
#pragma once

#include <string>

#include "masking/engine.h"

namespace orvane::commands {

std::string mask_known_values(std::string text, const MappingTable& table);

}  // namespace orvane::commands
