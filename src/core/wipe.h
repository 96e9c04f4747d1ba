// Clearing memory that held a secret (a master password, a recovery phrase): texts and
// JSON values the program owns, and the part of a thread's stack that libraries used
// for copies the program never sees.
#pragma once

#include <cstddef>
#include <string>

#include "core/json.h"

namespace orvane {

// Overwrites the bytes in a way the compiler keeps, then empties the text.
void wipe(std::string& text);
// Wipes every text (keys and values) held in a JSON value, then empties it.
void wipe(Json& value);

// Clears `bytes` of the calling thread's stack below the caller's frame. Libraries read
// request bodies through buffers on the stack (libsoup reads each body block into one);
// called from a shallow frame after such work — a loop's idle callback, a worker between
// jobs — it clears what they left there.
inline constexpr std::size_t kScrubbedStack = 64 * 1024;
void scrub_stack(std::size_t bytes = kScrubbedStack);

}  // namespace orvane
