// BIP-39 mnemonics over the English word list: the recovery phrase's words.
//
// A phrase is read the way people type it: words separated by any run of white space,
// in any letter case (the Turkish dotted and dotless i count as i). Errors are Turkish
// sentences that count word positions from 1.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/secret.h"

namespace orvane {

// A parsed BIP-39 mnemonic: the indices of its words in the English list (12 to 24).
class Mnemonic {
 public:
  // Parses a phrase as typed. Checks, in this order: no words at all, first word in the
  // list, word count 12/15/18/21/24, every word in the list, checksum. Fails with the
  // reason as a Turkish sentence.
  static std::expected<Mnemonic, std::string> parse(std::string_view typed);
  // The mnemonic of 16 to 32 bytes of entropy (a multiple of 4 bytes).
  static std::expected<Mnemonic, std::string> from_entropy(std::span<const unsigned char> entropy);

  Mnemonic(const Mnemonic&) = default;
  Mnemonic& operator=(const Mnemonic&) = default;
  ~Mnemonic();

  std::size_t word_count() const { return indices_.size(); }
  // The words in lowercase, joined by single spaces.
  SecretString phrase() const;

 private:
  explicit Mnemonic(std::vector<std::uint16_t, WipingAllocator<std::uint16_t>> indices)
      : indices_(std::move(indices)) {}
  std::vector<std::uint16_t, WipingAllocator<std::uint16_t>> indices_;
};

}  // namespace orvane
