#include "masking/kinds_json.h"

#include <string>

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
  if (json.is_object() && json.size() == 1) {
    const std::string& key = json.begin().key();
    if (auto kind = entity_kind_from_rule_id(key)) return *kind;
    return unknown("`" + key + "`");
  }
  return unknown(json.dump());
}

}  // namespace orvane
