/*
 * Turns a recovery phrase into the 32-byte vault key, and keys into hex and back. A new key starts
 * as random entropy, which becomes a mnemonic; a typed phrase is parsed into the same kind of
 * mnemonic. Both paths end in derive_from_mnemonic, which is why the phrase shown at creation
 * gives the same key later. Changing a round count, salt, label or size there would give existing
 * phrases different keys.
 */
#include "vault/key.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdlib>

#include "vault/text.h"

namespace orvane {
namespace {

// BIP-39 seed: PBKDF2-HMAC-SHA512 over the phrase, salt "mnemonic" (empty passphrase).
constexpr int kSeedRounds = 2048;
// Equal to one SHA-512 output, so PBKDF2 computes a single block.
constexpr std::size_t kSeedSize = 64;
constexpr std::string_view kSeedSalt = "mnemonic";

// One fixed label binds the HKDF output to this use, so the same phrase would give a
// different key to any other program that derives keys from BIP-39 seeds.
constexpr std::string_view kDerivationLabel = "yerel-depo-anah-turet-v1";

// Returns 0 to 15, or -1 for a character that is not a hex digit; hex_decode relies on the
// negative value to reject input.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// High half first: 0x3F becomes "3f". Reserving two digits per byte up front keeps the buffer from
// being regrown while it holds secret digits.
SecretString hex_encode(std::span<const unsigned char> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  SecretString hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 0x0F]);
  }
  return hex;
}

std::optional<SecretBytes> hex_decode(std::string_view hex) {
  // Also keeps hex[i + 1] in range in the loop. Empty input passes and gives empty bytes, not
  // none.
  if (hex.size() % 2 != 0) return std::nullopt;
  SecretBytes bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = hex_value(hex[i]);
    const int lo = hex_value(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // "3F" gives 3 * 16 + 15 = 63.
    bytes.push_back(static_cast<unsigned char>(hi * 16 + lo));
  }
  return bytes;
}

std::string openssl_error_text() {
  const unsigned long code = ERR_get_error();
  if (code == 0) return "bilinmeyen hata";
  char buffer[256];
  ERR_error_string_n(code, buffer, sizeof buffer);
  // ERR_get_error removed only the oldest entry; clearing the rest keeps them from being reported
  // for a later, unrelated failure.
  ERR_clear_error();
  return buffer;
}

std::vector<std::string> RecoveryPhrase::words() const {
  std::vector<std::string> out;
  for (std::string_view word : vault_text::split_white_space(text_.view())) out.emplace_back(word);
  return out;
}

VaultKey::VaultKey(std::span<const unsigned char, kSize> bytes) {
  std::copy(bytes.begin(), bytes.end(), bytes_.begin());
}

// Declaring the copy operations and the destructor leaves the class without a move, so std::move
// on a key copies it, and the source still wipes its own bytes when destroyed.
VaultKey::VaultKey(const VaultKey& other) : bytes_(other.bytes_) {}

VaultKey& VaultKey::operator=(const VaultKey& other) {
  bytes_ = other.bytes_;
  return *this;
}

// A plain memset on an object about to die may be optimised away; OPENSSL_cleanse is not.
VaultKey::~VaultKey() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

Result<VaultKey::Generated> VaultKey::generate() {
  // 16 bytes are 128 bits; with BIP-39's 4 checksum bits that makes 132, or 12 words of 11 bits.
  SecretBytes entropy(16);
  if (RAND_bytes(entropy.data(), static_cast<int>(entropy.size())) != 1) {
    return fail(AppError::other("kurtarma ifadesi üretilemedi: " + openssl_error_text()));
  }
  auto mnemonic = Mnemonic::from_entropy(entropy);
  // Wiped before the result is checked, so the failure path clears it too.
  OPENSSL_cleanse(entropy.data(), entropy.size());
  if (!mnemonic) return fail(AppError::other("kurtarma ifadesi üretilemedi: " + mnemonic.error()));
  VaultKey key = derive_from_mnemonic(*mnemonic);
  return Generated{std::move(key), RecoveryPhrase(mnemonic->phrase())};
}

Result<VaultKey> VaultKey::from_recovery_phrase(std::string_view typed) {
  auto mnemonic = Mnemonic::parse(typed);
  if (!mnemonic) return fail(AppError::invalid_recovery_phrase(mnemonic.error()));
  return derive_from_mnemonic(*mnemonic);
}

VaultKey VaultKey::derive_from_mnemonic(const Mnemonic& mnemonic) {
  // Taken from the parsed mnemonic, not from the typed text: PBKDF2 works on exact bytes, so a
  // different space or letter case would give another key.
  const SecretString phrase = mnemonic.phrase();
  SecretBytes seed(kSeedSize);
  PKCS5_PBKDF2_HMAC(phrase.c_str(), static_cast<int>(phrase.size()),
                    reinterpret_cast<const unsigned char*>(kSeedSalt.data()), static_cast<int>(kSeedSalt.size()),
                    kSeedRounds, EVP_sha512(), static_cast<int>(seed.size()), seed.data());

  // HKDF-SHA256: extract with a salt of 32 zero bytes, expand with the label.
  const std::array<unsigned char, 32> zero_salt{};
  SecretBytes out(kSize);
  // Holds the buffer's capacity going in and the length written coming out, which the last
  // condition compares with kSize.
  std::size_t out_size = out.size();
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr);
  const bool ok =
      ctx != nullptr && EVP_PKEY_derive_init(ctx) == 1 && EVP_PKEY_CTX_set_hkdf_md(ctx, EVP_sha256()) == 1 &&
      EVP_PKEY_CTX_set1_hkdf_salt(ctx, zero_salt.data(), static_cast<int>(zero_salt.size())) == 1 &&
      EVP_PKEY_CTX_set1_hkdf_key(ctx, seed.data(), static_cast<int>(seed.size())) == 1 &&
      EVP_PKEY_CTX_add1_hkdf_info(ctx, reinterpret_cast<const unsigned char*>(kDerivationLabel.data()),
                                  static_cast<int>(kDerivationLabel.size())) == 1 &&
      EVP_PKEY_derive(ctx, out.data(), &out_size) == 1 && out_size == kSize;
  // Accepts null, so this also covers a context that could not be created.
  EVP_PKEY_CTX_free(ctx);
  // These primitives fail only when the library itself is broken; there is no key then.
  if (!ok) std::abort();
  return VaultKey(std::span<const unsigned char, kSize>(out.data(), kSize));
}

std::optional<VaultKey> VaultKey::from_hex(std::string_view hex) {
  auto bytes = hex_decode(hex);
  // The size check must come first: the fixed-size span below needs exactly 32 bytes, that is 64
  // digits.
  if (!bytes || bytes->size() != kSize) return std::nullopt;
  return VaultKey(std::span<const unsigned char, kSize>(bytes->data(), kSize));
}

SecretString VaultKey::to_hex() const { return hex_encode(bytes_); }

// CRYPTO_memcmp takes the same time wherever the first difference lies, so timing does not show
// how much of a key matched.
bool VaultKey::same_as(const VaultKey& other) const {
  return CRYPTO_memcmp(bytes_.data(), other.bytes_.data(), kSize) == 0;
}

}  // namespace orvane
