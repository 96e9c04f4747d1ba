// The diagnostic log: occasional warnings that do not change what a
// command answers (for example a keychain repair that could not be written back). No
// sink is installed by default, so warnings are dropped; a front end may install one.
// Warnings never carry secrets: they hold error display texts only.
#pragma once

#include <functional>
#include <string_view>

namespace orvane::diagnostics {

using Sink = std::function<void(std::string_view warning)>;

// Replaces the sink (an empty function drops warnings again). Not thread-safe: set it
// before commands run.
void set_sink(Sink sink);
void warn(std::string_view text);

}  // namespace orvane::diagnostics
