// A detected span and how overlapping spans are settled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "masking/kinds.h"

namespace orvane {

struct Candidate {
  std::size_t start = 0;
  std::size_t end = 0;
  std::uint8_t confidence = 0;
  EntityKind kind = EntityKind::Kisi;
  friend bool operator==(const Candidate&, const Candidate&) = default;
};

// How much each source is trusted.
namespace confidence {
inline constexpr std::uint8_t kDictionary = 100;
inline constexpr std::uint8_t kTckn = 90;
inline constexpr std::uint8_t kIban = 85;
inline constexpr std::uint8_t kVkn = 80;
inline constexpr std::uint8_t kEmail = 78;
inline constexpr std::uint8_t kPhone = 75;
inline constexpr std::uint8_t kEsas = 70;
inline constexpr std::uint8_t kKurum = 60;
inline constexpr std::uint8_t kTitledName = 55;
inline constexpr std::uint8_t kAdres = 45;
inline constexpr std::uint8_t kCapitalRun = 30;
}  // namespace confidence

// Keeps the most trusted of overlapping candidates (confidence, then length, then start,
// then push order), and returns the kept ones sorted by start.
std::vector<Candidate> resolve_overlaps(std::vector<Candidate> candidates);

}  // namespace orvane
