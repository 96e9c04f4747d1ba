/*
 * Looks up the fixed texts of a kind in one constant table whose rows follow the enum, and builds
 * the rule maps from the same ids, so writing an id and reading it back cannot drift apart. The
 * views and spans handed out point into static storage and stay valid for the whole run.
 */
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

// A new enumerator needs its row at the same position: operator[] checks no bounds, so a kind with
// the value 7 would read past the seven rows.
const KindTexts& texts(EntityKind kind) { return kTexts[static_cast<std::size_t>(kind)]; }

constexpr std::string_view kIban = "IBAN";
constexpr std::string_view kEposta = "EPOSTA";
constexpr std::array<std::string_view, 2> kVknLabels = {"VKN", kIban};
constexpr std::array<std::string_view, 2> kTelLabels = {"TEL", kEposta};

}  // namespace

std::string_view rule_id(EntityKind kind) { return texts(kind).rule_id; }
std::string_view token_label(EntityKind kind) { return texts(kind).token_label; }
std::string_view token_label_for(EntityKind kind, std::string_view real) {
  // Tax numbers are digits only and phones hold no "@": a letter among the first two
  // characters marks an IBAN, an "@" an e-mail address.
  if (kind == EntityKind::Vkn && !real.empty() && ((real[0] >= 'A' && real[0] <= 'Z') || (real[0] >= 'a' && real[0] <= 'z')))
    return kIban;
  if (kind == EntityKind::Tel && real.find('@') != std::string_view::npos) return kEposta;
  return token_label(kind);
}

std::span<const std::string_view> token_labels(EntityKind kind) {
  if (kind == EntityKind::Vkn) return kVknLabels;
  if (kind == EntityKind::Tel) return kTelLabels;
  // A span of one over the label inside the table row; it holds because `texts` returns a
  // reference into `kTexts`, where a copy would leave it dangling.
  return {&texts(kind).token_label, 1};
}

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
  // The key stays with false instead of being erased, so the map still lists all seven ids.
  rules[std::string(rule_id(EntityKind::Adres))] = false;
  return rules;
}

}  // namespace orvane
