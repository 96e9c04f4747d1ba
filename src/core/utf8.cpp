#include "core/utf8.h"

namespace orvane {

std::string wire_json(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string valid_utf8(std::string_view text) {
  // The JSON writer already knows how to replace ill-formed sequences; reading its
  // output back gives the repaired text.
  return Json::parse(wire_json(Json(std::string(text)))).get<std::string>();
}

}  // namespace orvane
