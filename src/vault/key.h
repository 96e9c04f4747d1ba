// The vault key and its recovery phrase.
//
// VaultKey is the 256-bit key of the vault database. It is made once (`generate`, which
// also gives the 12-word recovery phrase) and can always be derived again from that
// phrase. Where it is kept between runs is the key store's business (vault/key_store.h);
// the phrase's word list is vault/mnemonic.h, the password wrapping vault/key_wrapping.h.
//
// Every key, seed, entropy buffer and hex rendering is overwritten with zeros when
// released.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_error.h"
#include "core/secret.h"
#include "vault/mnemonic.h"

namespace orvane {

// The recovery phrase: 12 lowercase list words separated by single spaces.
class RecoveryPhrase {
 public:
  explicit RecoveryPhrase(SecretString text) : text_(std::move(text)) {}
  std::string_view text() const { return text_.view(); }
  // The words in order (the phrase split at spaces), for showing them once.
  std::vector<std::string> words() const;

 private:
  SecretString text_;
};

class VaultKey {
 public:
  static constexpr std::size_t kSize = 32;
  using Bytes = std::array<unsigned char, kSize>;

  explicit VaultKey(std::span<const unsigned char, kSize> bytes);
  VaultKey(const VaultKey& other);
  VaultKey& operator=(const VaultKey& other);
  ~VaultKey();

  // A new random key and its recovery phrase.
  struct Generated;
  static Result<Generated> generate();
  // The key a phrase yields, as typed by the user (any white space between words, any
  // letter case). Fails with InvalidRecoveryPhrase and a Turkish reason.
  static Result<VaultKey> from_recovery_phrase(std::string_view typed);
  // BIP-39 seed (PBKDF2-HMAC-SHA512, 2048 rounds, salt "mnemonic", empty passphrase),
  // then HKDF-SHA256 with the derivation label as info. Cannot fail.
  static VaultKey derive_from_mnemonic(const Mnemonic& mnemonic);
  // 64 hex digits in either case; anything else gives none.
  static std::optional<VaultKey> from_hex(std::string_view hex);

  std::span<const unsigned char, kSize> bytes() const { return bytes_; }
  // 64 lowercase hex digits.
  SecretString to_hex() const;
  // Whether two keys are the same, in constant time.
  bool same_as(const VaultKey& other) const;

 private:
  Bytes bytes_;
};

struct VaultKey::Generated {
  VaultKey key;
  RecoveryPhrase phrase;
};

// Lowercase hex of the bytes.
SecretString hex_encode(std::span<const unsigned char> bytes);
// Hex in either case, even length; none otherwise.
std::optional<SecretBytes> hex_decode(std::string_view hex);
// The text of the OpenSSL error queue's first entry (the queue is cleared).
std::string openssl_error_text();

}  // namespace orvane
