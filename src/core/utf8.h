// Text that leaves the program (answers, error texts, file names shown to the user) must
// be valid UTF-8, whatever bytes it was made from: a file name on disk, a stream cut off
// mid-character, a library's message.
#pragma once

#include <string>
#include <string_view>

#include "core/json.h"

namespace orvane {

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD (one for each maximal
// ill-formed part, as Unicode recommends).
std::string valid_utf8(std::string_view text);

// The JSON text of a value; text in it that is not valid UTF-8 is replaced as above.
std::string wire_json(const Json& value);

}  // namespace orvane
