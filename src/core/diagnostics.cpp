/*
 * Keeps one process-wide sink and hands it each warning, or drops the warning when it is empty.
 */
#include "core/diagnostics.h"

#include <utility>

namespace orvane::diagnostics {

namespace {
Sink& sink() {
  static Sink instance;
  return instance;
}
}  // namespace

void set_sink(Sink s) { sink() = std::move(s); }

void warn(std::string_view text) {
  if (sink()) sink()(text);
}

}  // namespace orvane::diagnostics
