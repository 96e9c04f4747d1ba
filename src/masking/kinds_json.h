// JSON forms of the masking types, kept apart from the engine so that the engine builds
// without the argument layer.
#pragma once

#include "core/args.h"
#include "core/json.h"
#include "masking/dictionary.h"
#include "masking/engine.h"
#include "masking/kinds.h"

namespace orvane {

// A kind is written as its rule id.
void to_json(Json& json, const EntityKind& kind);
// {"token", "real", "kind", "kindLabel"}, in this order.
void to_json(Json& json, const MaskEntry& entry);

// Reads a kind: a string equal to a rule id, or an object whose only key is a rule id.
// Anything else gives a reason text listing the seven rule ids.
Decoded<EntityKind> entity_kind_from_json(const Json& json);

// The argument `field`'s list of dictionary entries, each {"value": text, "kind": kind}; a
// reason names the entry ("`entries[2]`: `value` metin olmalı"). The one reading of a
// dictionary sent as JSON, for the commands and the command line alike.
Decoded<std::vector<DictEntry>> dict_entries_from_json(const Json& value, std::string_view field);
// The argument `field`'s map of rule ids to booleans ("`rules.tckn`: …"); unknown ids are
// kept for the caller to refuse with its own error.
Decoded<MaskingRules> rule_map_from_json(const Json& value, std::string_view field);

}  // namespace orvane
