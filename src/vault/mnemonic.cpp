/*
 * Converts between typed words, raw entropy and a list of 11-bit word indices, the one form a
 * Mnemonic holds. Parsing normalises each word, looks it up, then packs the indices into bits and
 * compares the checksum; building from entropy runs the other way, appending the checksum and
 * cutting the bits into indices. The constructor is private, so new index lists come in through
 * these two paths. The phrase text is rebuilt from the indices on request.
 */
#include "vault/mnemonic.h"

#include <openssl/sha.h>

#include <algorithm>
#include <optional>

#include "vault/bip39_english.h"
#include "vault/text.h"

namespace orvane {
namespace {

// Binary search, so it depends on the list being sorted in byte order and on the word being in the
// list's spelling already. The position found is the word's 11-bit value.
std::optional<std::uint16_t> word_index(std::string_view word) {
  const auto& words = bip39::kEnglishWords;
  const auto found = std::lower_bound(words.begin(), words.end(), word);
  if (found == words.end() || *found != word) return std::nullopt;
  return static_cast<std::uint16_t>(found - words.begin());
}

// The list's spelling of a typed word: ASCII letters lowered, and the Turkish İ and ı
// (what a Turkish keyboard gives for I and i in capitals or with caps lock) read as i.
// Anything else is kept, so it stays an unknown word.
SecretString list_spelling(std::string_view word) {
  SecretString out;
  out.reserve(word.size());
  for (std::size_t i = 0; i < word.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    // In UTF-8 the two letters are C4 B0 and C4 B1. The length test comes first so that a word
    // ending in a lone C4 is not read past its end.
    const bool two_byte_i = i + 1 < word.size() && ((c == 0xC4 && (static_cast<unsigned char>(word[i + 1]) == 0xB0 ||
                                                                    static_cast<unsigned char>(word[i + 1]) == 0xB1)));
    if (two_byte_i) {
      out.push_back('i');
      ++i;
    } else if (c >= 'A' && c <= 'Z') {
      out.push_back(static_cast<char>(c - 'A' + 'a'));
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

std::string word_count_error(std::size_t count) {
  if (count == 0) return "hiç kelime yazılmadı. Kurtarma ifadesi 12 kelimedir.";
  return std::to_string(count) + " kelime yazıldı; kurtarma ifadesi 12 kelimedir.";
}

std::string unknown_word_error(std::size_t position) {
  return std::to_string(position + 1) +
         ". kelime kurtarma ifadesi kelime listesinde yok. Yazımını kontrol edin.";
}

constexpr std::string_view kChecksumError =
    "kelimelerin hepsi listede ama ifade doğrulanamadı. Bir kelime yanlış ya da kelimelerin sırası "
    "karışmış olabilir.";

// The checksum of BIP-39: the first entropy-bits/32 bits of SHA-256 of the entropy.
unsigned char checksum_bits(std::span<const unsigned char> entropy, std::size_t bits) {
  SecretBytes digest(SHA256_DIGEST_LENGTH);
  SHA256(entropy.data(), entropy.size(), digest.data());
  // The callers pass 4 to 8 bits, so the first digest byte is enough. With 4 bits, a first byte of
  // 0xA7 gives 0x0A.
  return static_cast<unsigned char>(digest[0] >> (8 - bits));
}

}  // namespace

Mnemonic::~Mnemonic() = default;

std::expected<Mnemonic, std::string> Mnemonic::parse(std::string_view typed) {
  const std::vector<std::string_view> pieces = vault_text::split_white_space(typed);
  const std::size_t count = pieces.size();
  std::vector<std::uint16_t, WipingAllocator<std::uint16_t>> indices;
  indices.reserve(count);
  std::optional<std::size_t> first_unknown;
  for (std::size_t i = 0; i < count; ++i) {
    const SecretString word = list_spelling(pieces[i]);
    const auto index = word_index(word.view());
    if (!index) {
      // The scan goes on after an unknown word but keeps the first position only. From here
      // `indices` is shorter than `count`, so the checks below must return before the packing loop
      // indexes it.
      if (!first_unknown) first_unknown = i;
      continue;
    }
    indices.push_back(*index);
  }
  if (count == 0) return std::unexpected(word_count_error(0));
  // An empty optional does not equal 0, so this holds only when the very first word is unknown.
  // That is reported ahead of a wrong word count; an unknown word further on is reported after it.
  if (first_unknown == 0) return std::unexpected(unknown_word_error(0));
  if (count < 12 || count > 24 || count % 3 != 0) return std::unexpected(word_count_error(count));
  if (first_unknown) return std::unexpected(unknown_word_error(*first_unknown));

  // 11 bits per word: the entropy (32 bits per 3 words) followed by its checksum.
  const std::size_t total_bits = count * 11;
  // One checksum bit per 33 bits: 12 words give 132 bits, 4 of checksum and 16 bytes of entropy;
  // 24 words give 264 bits, 8 and 32 bytes.
  const std::size_t checksum_length = total_bits / 33;
  const std::size_t entropy_bytes = (total_bits - checksum_length) / 8;
  SecretBytes bits((total_bits + 7) / 8, 0);
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t b = 0; b < 11; ++b) {
      if ((indices[i] >> (10 - b)) & 1) {
        const std::size_t at = i * 11 + b;
        // Bits are laid down highest first. The top bit of the second word has `at` 11, which is
        // mask 0x10 in byte 1.
        bits[at / 8] = static_cast<unsigned char>(bits[at / 8] | (0x80 >> (at % 8)));
      }
    }
  }
  // Entropy fills whole bytes, so the checksum starts at the top of the next byte and is shifted
  // down to compare.
  const unsigned char stored = static_cast<unsigned char>(bits[entropy_bytes] >> (8 - checksum_length));
  const unsigned char expected =
      checksum_bits(std::span<const unsigned char>(bits.data(), entropy_bytes), checksum_length);
  if (stored != expected) return std::unexpected(std::string(kChecksumError));
  return Mnemonic(std::move(indices));
}

std::expected<Mnemonic, std::string> Mnemonic::from_entropy(std::span<const unsigned char> entropy) {
  if (entropy.size() < 16 || entropy.size() > 32 || entropy.size() % 4 != 0) {
    return std::unexpected("geçersiz rastgele veri uzunluğu: " + std::to_string(entropy.size() * 8) + " bit");
  }
  // Bytes / 4 equals bits / 32. For 16 bytes that is 4 checksum bits, and (128 + 4) / 11 makes 12
  // words.
  const std::size_t checksum_length = entropy.size() / 4;
  const std::size_t count = (entropy.size() * 8 + checksum_length) / 11;
  SecretBytes bits(entropy.begin(), entropy.end());
  // Aligned to the top of the byte so that the checksum follows the entropy without a gap; the low
  // bits left over are not read.
  bits.push_back(static_cast<unsigned char>(checksum_bits(entropy, checksum_length) << (8 - checksum_length)));
  std::vector<std::uint16_t, WipingAllocator<std::uint16_t>> indices;
  indices.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint16_t index = 0;
    for (std::size_t b = 0; b < 11; ++b) {
      const std::size_t at = i * 11 + b;
      // Takes the bits in the order `parse` writes them. Eleven bits give 0 to 2047, the range of
      // the 2048-word list.
      index = static_cast<std::uint16_t>((index << 1) | ((bits[at / 8] >> (7 - at % 8)) & 1));
    }
    indices.push_back(index);
  }
  return Mnemonic(std::move(indices));
}

SecretString Mnemonic::phrase() const {
  SecretString text;
  // English BIP-39 words have at most 8 letters, so 9 per word covers the separating space too.
  text.reserve(indices_.size() * 9);
  for (std::size_t i = 0; i < indices_.size(); ++i) {
    if (i > 0) text.push_back(' ');
    text.append(bip39::kEnglishWords[indices_[i]]);
  }
  return text;
}

}  // namespace orvane
