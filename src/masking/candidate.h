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

// How much each source is trusted, for both detectors: overlapping candidates are settled
// by these (see `resolve_overlaps`). The first detector uses the dictionary, the
// identifiers and the four sources marked "first"; the current one every other.
namespace confidence {
// The user's dictionary and the values a conversation has already masked.
inline constexpr std::uint8_t kDictionary = 100;
// Identifiers confirmed by a checksum, contact data and case numbers (both detectors).
inline constexpr std::uint8_t kTckn = 90;
inline constexpr std::uint8_t kIban = 85;
inline constexpr std::uint8_t kVkn = 80;
inline constexpr std::uint8_t kEmail = 78;
inline constexpr std::uint8_t kPhone = 75;
inline constexpr std::uint8_t kEsas = 70;
// Companies by their legal form (both detectors).
inline constexpr std::uint8_t kCompany = 60;
// A whole address around a street keyword, read word by word.
inline constexpr std::uint8_t kAddress = 58;
// A name after a title or in a context that introduces a person (the first detector: after
// a title).
inline constexpr std::uint8_t kNameInContext = 55;
// A word of a person's name known from this text, the conversation or the dictionary.
inline constexpr std::uint8_t kKnownPart = 52;
inline constexpr std::uint8_t kNameRun = 50;
inline constexpr std::uint8_t kSingleName = 48;
// First: an address as one pattern match.
inline constexpr std::uint8_t kAddressPattern = 45;
// First: a run of two or more capitalised words that are not stopwords.
inline constexpr std::uint8_t kCapitalRun = 30;
}  // namespace confidence

// Keeps the most trusted of overlapping candidates (confidence, then length, then start,
// then push order), and returns the kept ones sorted by start.
std::vector<Candidate> resolve_overlaps(std::vector<Candidate> candidates);

}  // namespace orvane
