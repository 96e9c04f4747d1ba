// The command declaration (contract/commands.json) read for the tests: checking a value
// against a declared type, and making values a declared type accepts or refuses.
//
// A type is a JSON string or object. A string is a union of alternatives separated by
// `|`; each alternative is `string`, `integer`, `number`, `boolean`, `null`, `unknown`, a
// quoted literal (`'txt'`) or a name from "types", with `[]` for an array of it. An
// object lists fields (a name ending in `?` may be absent or null); the object
// `{"*": T}` has any keys, each holding a T.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"

namespace orvane::contract {

// Where the declaration is, for messages.
inline constexpr const char* kDeclarationFile = "contract/commands.json";

class Declaration {
 public:
  // Reads the repository's declaration; throws std::runtime_error naming what is malformed.
  static Declaration load();
  explicit Declaration(Json document);

  // {name: {"mode", "args", "result", ...}}, in the file's order.
  const Json& commands() const { return document_.at("commands"); }
  const Json* command(std::string_view name) const;
  // The payload type of an event the window shell sends the page, or null when undeclared.
  const Json* event(std::string_view name) const;

  // Why `value` is not of `type` (with the path to the first mismatch), or none.
  std::optional<std::string> mismatch(const Json& type, const Json& value, const std::string& path = "") const;
  // A value of `type` (every optional field filled, the first non-null alternative).
  Json sample(const Json& type) const;
  // A value `type` refuses, or none when it accepts everything.
  std::optional<Json> refused(const Json& type) const;
  // The object type a type names, through names and a `T | null` union; null when it
  // is not an object type.
  const Json* object_type(const Json& type) const;
  // The quoted literals of a union of literals (its other alternatives may only be null).
  std::vector<std::string> literals(const Json& type) const;

 private:
  // The named type, or null for a name that is not one.
  const Json* named(const std::string& name) const;
  std::optional<std::string> alternative_mismatch(std::string alternative, const Json& value,
                                                  const std::string& path) const;
  Json alternative_sample(std::string alternative) const;

  Json document_;
};

// A field name without its optional mark, and whether it had one.
std::pair<std::string, bool> field_name(const std::string& declared);
// The alternatives of a union string, trimmed.
std::vector<std::string> alternatives(const std::string& type);

}  // namespace orvane::contract
