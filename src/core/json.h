// The JSON type used across the command boundary. Object keys keep their insertion
// order, so a result's fields are written in the order the command set them.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace orvane {

using Json = nlohmann::ordered_json;

// The JSON text of a value; text in it that is not valid UTF-8 is replaced by U+FFFD (one
// for each maximal ill-formed part), never thrown.
std::string wire_json(const Json& value);

}  // namespace orvane
