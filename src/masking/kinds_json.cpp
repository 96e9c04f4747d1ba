/*
 * Writes kinds and mask entries as JSON and reads kinds, dictionary entries and rule maps back.
 * Each reader returns either the whole value or a Turkish reason text, stopping at the first
 * fault, so a caller gets no partial list or map. Kinds inside a dictionary go through the same
 * reader as a single kind, whose reason is then prefixed with the entry's place.
 */
#include "masking/kinds_json.h"

#include <string>
#include <vector>

namespace orvane {

void to_json(Json& json, const EntityKind& kind) { json = std::string(rule_id(kind)); }

void to_json(Json& json, const MaskEntry& entry) {
  json = Json::object();
  json["token"] = entry.token;
  json["real"] = entry.real;
  json["kind"] = std::string(rule_id(entry.kind));
  json["kindLabel"] = entry.kind_label;
}

Decoded<EntityKind> entity_kind_from_json(const Json& json) {
  const auto unknown = [](std::string found) -> Decoded<EntityKind> {
    std::string expected;
    for (EntityKind kind : kAllEntityKinds) {
      if (!expected.empty()) expected += ", ";
      expected += "`" + std::string(rule_id(kind)) + "`";
    }
    return std::unexpected("bilinmeyen tür " + found + ", beklenen: " + expected);
  };
  if (json.is_string()) {
    const auto& text = json.get_ref<const std::string&>();
    if (auto kind = entity_kind_from_rule_id(text)) return *kind;
    return unknown("`" + text + "`");
  }
  // Only the key counts: {"tckn": null} and {"tckn": 5} both read as Tckn, while an object with
  // two keys falls through and is dumped into the reason.
  if (json.is_object() && json.size() == 1) {
    const std::string& key = json.begin().key();
    if (auto kind = entity_kind_from_rule_id(key)) return *kind;
    return unknown("`" + key + "`");
  }
  return unknown(json.dump());
}

Decoded<std::vector<DictEntry>> dict_entries_from_json(const Json& value, std::string_view field) {
  const std::string name(field);
  if (!value.is_array()) return std::unexpected("`" + name + "`: " + wrong_type("liste", value));
  std::vector<DictEntry> entries;
  entries.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const Json& item = value[i];
    const std::string at = "`" + name + "[" + std::to_string(i) + "]`";
    if (!item.is_object()) return std::unexpected(at + ": " + wrong_type("nesne", item));
    const auto text = item.find("value");
    if (text == item.end() || !text->is_string()) return std::unexpected(at + ": `value` metin olmalı");
    const auto kind = item.find("kind");
    if (kind == item.end()) return std::unexpected(at + ": `kind` anahtarı eksik");
    auto decoded = entity_kind_from_json(*kind);
    if (!decoded) return std::unexpected(at + ": `kind`: " + decoded.error());
    // An empty `value` is accepted, since only its type was tested.
    entries.push_back({text->get<std::string>(), *decoded});
  }
  return entries;
}

Decoded<MaskingRules> rule_map_from_json(const Json& value, std::string_view field) {
  const std::string name(field);
  if (!value.is_object()) return std::unexpected("`" + name + "`: " + wrong_type("nesne", value));
  MaskingRules rules;
  for (const auto& [id, on] : value.items()) {
    if (!on.is_boolean()) return std::unexpected("`" + name + "." + id + "`: " + wrong_type("mantıksal değer", on));
    // An id such as "foo" is stored like the others; dropped here, it would be lost to
    // `first_unknown_rule`, and a misspelt rule would go unnoticed.
    rules[id] = on.get<bool>();
  }
  return rules;
}

}  // namespace orvane
