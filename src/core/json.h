// The JSON type used across the command boundary. Object keys keep their insertion
// order, so results are written with their fields in the documented order.
#pragma once

#include <nlohmann/json.hpp>

namespace orvane {
using Json = nlohmann::ordered_json;
}  // namespace orvane
