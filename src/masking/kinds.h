// EntityKind: the closed set of kinds of personal data, with the fixed texts of each
// kind, and the masking rules that switch kinds on and off.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace orvane {

// Declaration order is the order used wherever all kinds are listed.
enum class EntityKind : std::uint8_t { Tckn, Vkn, Tel, Esas, Kisi, Kurum, Adres };

inline constexpr std::array<EntityKind, 7> kAllEntityKinds = {
    EntityKind::Tckn, EntityKind::Vkn,   EntityKind::Tel,  EntityKind::Esas,
    EntityKind::Kisi, EntityKind::Kurum, EntityKind::Adres};

// The rule id, also the JSON and stored form: "tckn", "vkn", "tel", "esas", "kisi",
// "kurum", "adres".
std::string_view rule_id(EntityKind kind);
// The word inside a token: "TCKN", "VKN", "TEL", "ESAS", "KİŞİ", "KURUM", "ADRES".
std::string_view token_label(EntityKind kind);
// The word inside a new token for a value of the kind: its token label, except that an
// IBAN among tax numbers is "IBAN" and an e-mail address among phones "EPOSTA", so the AI
// can tell what the value is. Their rules stay those of their kinds.
std::string_view token_label_for(EntityKind kind, std::string_view real);
// Every word a token of the kind may carry: its token label first, then those
// `token_label_for` gives some of its values.
std::span<const std::string_view> token_labels(EntityKind kind);
// The caption beside a mapping-table row, e.g. "KİŞİ ADI".
std::string_view display_label(EntityKind kind);
// The kind whose rule id equals the text exactly (case-sensitive, no trimming).
std::optional<EntityKind> entity_kind_from_rule_id(std::string_view text);

// The set of kinds detection keeps.
using KindSet = std::set<EntityKind>;

// Masking rules: rule id -> on/off. The defaults switch every kind on; vaults keep the
// rules they stored.
using MaskingRules = std::map<std::string, bool>;
MaskingRules default_rules();
// The defaults of the first detector, which found addresses too poorly to mask them
// unasked: every kind but "adres". `orvane mask --detector seed` keeps them.
MaskingRules seed_default_rules();

// The kinds whose rule is present and true; keys that are not rule ids are skipped.
// Works on any map-like range of (text, bool) pairs.
template <class Rules>
KindSet enabled_kinds(const Rules& rules) {
  KindSet kinds;
  for (const auto& [id, on] : rules) {
    if (!on) continue;
    if (auto kind = entity_kind_from_rule_id(id)) kinds.insert(*kind);
  }
  return kinds;
}

// The first key, in the map's order, that is not a rule id; none when all are valid.
template <class Rules>
std::optional<std::string> first_unknown_rule(const Rules& rules) {
  for (const auto& entry : rules) {
    if (!entity_kind_from_rule_id(entry.first)) return std::string(entry.first);
  }
  return std::nullopt;
}

}  // namespace orvane
