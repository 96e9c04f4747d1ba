/*
 * Turns a value into compact JSON text, leaving non-ASCII letters unescaped.
 */
#include "core/json.h"

namespace orvane {

std::string wire_json(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace orvane
