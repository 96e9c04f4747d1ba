/*
 * Interprets the small type language of the command declaration. load parses the JSON and the
 * constructor checks that "types" and "commands" are objects, so the other methods can look into
 * them without checking again. Type strings are cut up by alternatives, and names are followed
 * into "types" by named. On top of these, mismatch and alternative_mismatch call each other to
 * walk a type and a value together, sample and alternative_sample do the same to build a value,
 * and refused finds a bad value by asking mismatch. No method changes the document after
 * construction.
 */
#include "contract/declaration.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace orvane::contract {

namespace {

// Removes spaces only, not tabs. For " txt " the first kept index is 1 and the last is 3, so the
// length is 3 - 1 + 1 = 3.
std::string trim(std::string_view text) {
  const auto start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  return std::string(text.substr(start, text.find_last_not_of(' ') - start + 1));
}

// The size test keeps a lone quote from counting as both the opening and the closing one.
bool is_literal(const std::string& alternative) {
  return alternative.size() >= 2 && alternative.front() == '\'' && alternative.back() == '\'';
}

// An empty path is the value itself. Deeper steps append "." and a key or "[i]", so a top-level
// field shows as `.title`.
std::string where(const std::string& path) { return path.empty() ? "the value" : "`" + path + "`"; }

}  // namespace

std::pair<std::string, bool> field_name(const std::string& declared) {
  if (!declared.empty() && declared.back() == '?') return {declared.substr(0, declared.size() - 1), true};
  return {declared, false};
}

// Always returns at least one entry. "string | null" is cut at index 7 into "string " and " null",
// then trimmed. Every bar cuts, even one inside quotes, so a literal cannot contain one.
std::vector<std::string> alternatives(const std::string& type) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const auto bar = type.find('|', start);
    out.push_back(trim(std::string_view(type).substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
    if (bar == std::string::npos) return out;
    start = bar + 1;
  }
}

Declaration Declaration::load() {
  const std::filesystem::path path = std::filesystem::path(ORVANE_SOURCE_DIR) / kDeclarationFile;
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, a syntax error gives a discarded value, so the error thrown next can name
  // the declaration file.
  Json document = Json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded()) throw std::runtime_error(std::string(kDeclarationFile) + " is not valid JSON");
  return Declaration(std::move(document));
}

Declaration::Declaration(Json document) : document_(std::move(document)) {
  // "events" is not demanded here, which is why event() has to check for it before searching.
  for (const char* part : {"types", "commands"}) {
    if (!document_.contains(part) || !document_[part].is_object()) {
      throw std::runtime_error(std::string(kDeclarationFile) + " needs an object \"" + part + "\"");
    }
  }
}

const Json* Declaration::command(std::string_view name) const {
  const Json& all = commands();
  auto found = all.find(name);
  return found == all.end() ? nullptr : &*found;
}

const Json* Declaration::event(std::string_view name) const {
  auto events = document_.find("events");
  if (events == document_.end() || !events->is_object()) return nullptr;
  auto found = events->find(name);
  return found == events->end() ? nullptr : &*found;
}

const Json* Declaration::named(const std::string& name) const {
  const Json& types = document_.at("types");
  auto found = types.find(name);
  return found == types.end() ? nullptr : &*found;
}

// Returns at the first difference it meets, depth first. A malformed type or an unknown type name
// throws instead: that is a fault of the declaration, not of the value.
std::optional<std::string> Declaration::mismatch(const Json& type, const Json& value, const std::string& path) const {
  if (type.is_string()) {
    const std::string& text = type.get_ref<const std::string&>();
    std::optional<std::string> first;
    for (const std::string& alternative : alternatives(text)) {
      auto why = alternative_mismatch(alternative, value, path);
      // One fitting alternative is enough, whatever the earlier ones said.
      if (!why) return std::nullopt;
      if (!first) first = why;
    }
    // With one alternative its own reason is the clearest; with several, all are named.
    if (alternatives(text).size() == 1) return first;
    return where(path) + " is " + value.dump() + ", not " + text;
  }
  if (!type.is_object()) throw std::runtime_error("a type is a string or an object: " + type.dump());
  if (!value.is_object()) return where(path) + " should be an object, not " + value.dump();
  // Each member is checked against the one type, and an empty object passes. Other fields beside
  // "*" are not looked at.
  if (type.contains("*")) {
    for (const auto& [key, item] : value.items()) {
      if (auto why = mismatch(type["*"], item, path + "." + key)) return why;
    }
    return std::nullopt;
  }
  // This walk finds missing and wrong fields; the one after it finds fields that the type does not
  // know. Both are needed for an exact match.
  for (const auto& [declared, field_type] : type.items()) {
    const auto [key, optional] = field_name(declared);
    auto found = value.find(key);
    if (found == value.end()) {
      if (optional) continue;
      return where(path + "." + key) + " is missing";
    }
    // Null stands for absent in an optional field, even when the field's own type does not list
    // `null`.
    if (optional && found->is_null()) continue;
    if (auto why = mismatch(field_type, *found, path + "." + key)) return why;
  }
  for (const auto& [key, item] : value.items()) {
    // The type's keys carry the optional mark and the value's keys do not, so both spellings are
    // tried.
    if (!type.contains(key) && !type.contains(key + "?")) return where(path + "." + key) + " is not declared";
  }
  return std::nullopt;
}

std::optional<std::string> Declaration::alternative_mismatch(std::string alternative, const Json& value,
                                                             const std::string& path) const {
  // The brackets belong to the alternative, not to the union: "string | integer[]" is a text or an
  // array of integers. Each call strips one pair, so "string[][]" is an array of arrays. An empty
  // array fits whatever the element type.
  if (alternative.ends_with("[]")) {
    alternative.resize(alternative.size() - 2);
    if (!value.is_array()) return where(path) + " should be an array, not " + value.dump();
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (auto why = alternative_mismatch(alternative, value[i], path + "[" + std::to_string(i) + "]")) return why;
    }
    return std::nullopt;
  }
  bool fits = false;
  if (alternative == "string") {
    fits = value.is_string();
  } else if (alternative == "integer") {
    // True for signed and unsigned integers but not for 1.0, which the parser stores as a
    // floating-point number.
    fits = value.is_number_integer();
  } else if (alternative == "number") {
    fits = value.is_number();
  } else if (alternative == "boolean") {
    fits = value.is_boolean();
  } else if (alternative == "null") {
    fits = value.is_null();
  } else if (alternative == "unknown") {
    fits = true;
  } else if (is_literal(alternative)) {
    // Puts the quotes back around the value rather than taking them off the alternative.
    fits = value.is_string() && "'" + value.get<std::string>() + "'" == alternative;
  } else if (const Json* type = named(alternative)) {
    // Returned directly so that the message keeps the path to the exact member inside the named
    // type.
    return mismatch(*type, value, path);
  } else {
    throw std::runtime_error("unknown type name `" + alternative + "` in " + kDeclarationFile);
  }
  if (fits) return std::nullopt;
  return where(path) + " should be " + alternative + ", not " + value.dump();
}

Json Declaration::sample(const Json& type) const {
  if (type.is_string()) {
    const auto choices = alternatives(type.get<std::string>());
    for (const std::string& alternative : choices) {
      if (alternative != "null") return alternative_sample(alternative);
    }
    // Reached only when every alternative is `null`.
    return nullptr;
  }
  Json out = Json::object();
  if (type.contains("*")) {
    out["ornek"] = sample(type["*"]);
    return out;
  }
  // Fields are stored under their bare names, as a value would carry them, so the result passes
  // mismatch.
  for (const auto& [declared, field_type] : type.items()) out[field_name(declared).first] = sample(field_type);
  return out;
}

Json Declaration::alternative_sample(std::string alternative) const {
  if (alternative.ends_with("[]")) {
    alternative.resize(alternative.size() - 2);
    // One element rather than none, so that the element type is exercised too.
    return Json::array({alternative_sample(alternative)});
  }
  if (alternative == "string") return "örnek";
  if (alternative == "integer" || alternative == "number") return 1;
  if (alternative == "boolean") return true;
  if (alternative == "null" || alternative == "unknown") return nullptr;
  if (is_literal(alternative)) return alternative.substr(1, alternative.size() - 2);
  if (const Json* type = named(alternative)) return sample(*type);
  throw std::runtime_error("unknown type name `" + alternative + "` in " + kDeclarationFile);
}

// Tries a text, an integer, false, null, an empty array and an empty object, and returns the first
// that does not fit. `string` gives 12345, `string | integer` gives false, and `unknown` gives
// nothing.
std::optional<Json> Declaration::refused(const Json& type) const {
  for (const Json& candidate : {Json("bilinmeyen-değer"), Json(12345), Json(false), Json(nullptr), Json::array(),
                                Json::object()}) {
    if (mismatch(type, candidate)) return candidate;
  }
  return std::nullopt;
}

// The result points either at the caller's `type` or into the document, so it must not outlive
// them.
const Json* Declaration::object_type(const Json& type) const {
  if (type.is_object()) return &type;
  if (!type.is_string()) return nullptr;
  const Json* found = nullptr;
  for (const std::string& alternative : alternatives(type.get<std::string>())) {
    if (alternative == "null") continue;
    // A second alternative besides `null` makes the type ambiguous, even if both name objects.
    if (found != nullptr) return nullptr;
    const Json* target = named(alternative);
    // Built-in types, literals and arrays are not names in "types", so they end the search here.
    if (target == nullptr) return nullptr;
    found = object_type(*target);
    if (found == nullptr) return nullptr;
  }
  return found;
}

std::vector<std::string> Declaration::literals(const Json& type) const {
  std::vector<std::string> out;
  if (!type.is_string()) return out;
  for (const std::string& alternative : alternatives(type.get<std::string>())) {
    if (alternative == "null") continue;
    if (is_literal(alternative)) {
      out.push_back(alternative.substr(1, alternative.size() - 2));
    } else if (const Json* target = named(alternative)) {
      auto inner = literals(*target);
      // An empty list means "not a union of literals". One alternative of another kind therefore
      // discards the literals collected so far, while `'a' | 'b' | null` gives a and b.
      if (inner.empty()) return {};
      out.insert(out.end(), inner.begin(), inner.end());
    } else {
      return {};
    }
  }
  return out;
}

}  // namespace orvane::contract
