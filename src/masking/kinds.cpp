#include "masking/kinds.h"

namespace orvane {

namespace {

struct KindTexts {
  std::string_view rule_id;
  std::string_view token_label;
  std::string_view display_label;
};

// Indexed by the kind's declaration order.
constexpr std::array<KindTexts, 7> kTexts = {{
    {"tckn", "TCKN", "T.C. KİMLİK NO"},
    {"vkn", "VKN", "VERGİ NO / IBAN"},
    {"tel", "TEL", "TELEFON / E-POSTA"},
    {"esas", "ESAS", "ESAS NO"},
    {"kisi", "KİŞİ", "KİŞİ ADI"},
    {"kurum", "KURUM", "KURUM"},
    {"adres", "ADRES", "ADRES"},
}};

const KindTexts& texts(EntityKind kind) { return kTexts[static_cast<std::size_t>(kind)]; }

}  // namespace

std::string_view rule_id(EntityKind kind) { return texts(kind).rule_id; }
std::string_view token_label(EntityKind kind) { return texts(kind).token_label; }
std::string_view display_label(EntityKind kind) { return texts(kind).display_label; }

std::optional<EntityKind> entity_kind_from_rule_id(std::string_view text) {
  for (EntityKind kind : kAllEntityKinds) {
    if (rule_id(kind) == text) return kind;
  }
  return std::nullopt;
}

MaskingRules default_rules() {
  MaskingRules rules;
  for (EntityKind kind : kAllEntityKinds) rules.emplace(rule_id(kind), true);
  return rules;
}

MaskingRules seed_default_rules() {
  MaskingRules rules = default_rules();
  rules[std::string(rule_id(EntityKind::Adres))] = false;
  return rules;
}

}  // namespace orvane
