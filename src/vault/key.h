// The vault key and where it is kept between runs.
//
// VaultKey is the 256-bit key of the vault database. It is made once (`generate`, which
// also gives the 12-word recovery phrase) and can always be derived again from that
// phrase. Between runs it is kept in one of two ways, recorded by the key file
// `vault.key.json` next to the database:
//   - keychain mode: the key as 64 lowercase hex digits in the credential store;
//   - password mode: the key wrapped with AES-256-GCM under a key-encryption key that
//     Argon2id derives from the master password, written into the key file.
// KeyStore holds no state besides the key file's path: every call reads or writes the
// key file and the credential store afresh.
//
// Every key, seed, key-encryption key, entropy buffer and hex rendering is overwritten
// with zeros when released.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_error.h"
#include "platform/credential_store.h"

namespace orvane {

// A parsed BIP-39 mnemonic: the indices of its words in the English list (12 to 24).
class Mnemonic {
 public:
  // Parses a phrase whose words are already separated by single spaces. Checks, in this
  // order: empty text (word count 0), first word in the list, word count 12/15/18/21/24,
  // every word in the list (lowercase, exact), checksum. Fails with the BIP-39 error text.
  static std::expected<Mnemonic, std::string> parse(std::string_view phrase);
  // The mnemonic of 16 to 32 bytes of entropy (a multiple of 4 bytes).
  static std::expected<Mnemonic, std::string> from_entropy(std::span<const unsigned char> entropy);

  Mnemonic(const Mnemonic&) = default;
  Mnemonic& operator=(const Mnemonic&) = default;
  ~Mnemonic();

  std::size_t word_count() const { return indices_.size(); }
  // The words joined by single spaces.
  SecretString phrase() const;

 private:
  explicit Mnemonic(std::vector<std::uint16_t, WipingAllocator<std::uint16_t>> indices)
      : indices_(std::move(indices)) {}
  std::vector<std::uint16_t, WipingAllocator<std::uint16_t>> indices_;
};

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
  // The key a phrase yields, as typed by the user: the text is split at runs of white
  // space and rejoined with single spaces before it is parsed (case is kept).
  static Result<VaultKey> from_recovery_phrase(std::string_view typed);
  // BIP-39 seed (PBKDF2-HMAC-SHA512, 2048 rounds, salt "mnemonic", empty passphrase),
  // then HKDF-SHA256 with the derivation label as info. Cannot fail.
  static VaultKey derive_from_mnemonic(const Mnemonic& mnemonic);
  // 64 hex digits in either case; anything else gives none.
  static std::optional<VaultKey> from_hex(std::string_view hex);

  std::span<const unsigned char, kSize> bytes() const { return bytes_; }
  // 64 lowercase hex digits.
  SecretString to_hex() const;

 private:
  Bytes bytes_;
};

struct VaultKey::Generated {
  VaultKey key;
  RecoveryPhrase phrase;
};

enum class StorageMode { Keychain, Password };

// "keychain" or "password".
std::string_view to_string(StorageMode mode);

// The content of the key file. Hex texts are as read (either case) or as written (lower).
struct KeyRecord {
  StorageMode mode = StorageMode::Keychain;
  std::optional<std::string> salt;
  std::optional<std::string> nonce;
  std::optional<std::string> wrapped;

  friend bool operator==(const KeyRecord&, const KeyRecord&) = default;
};

// The key file's text: two-space pretty JSON, fields in the order mode, salt, nonce,
// wrapped, absent fields left out, no final newline.
std::string serialize_key_record(const KeyRecord& record);
// Reads a key file's text; unknown keys are skipped, null optionals are absent. Failure:
// the JSON reader's message.
std::expected<KeyRecord, std::string> parse_key_record(std::string_view text);

// Argon2id (v19, 19456 KiB, 2 passes, 1 lane) of the password's UTF-8 bytes and the salt:
// the 32-byte key-encryption key. Fails with Other "parola türetilemedi: " + reason.
Result<SecretBytes> derive_kek(std::string_view password, std::span<const unsigned char> salt);

// Which credential-store item holds the key of a keychain-mode vault.
struct KeychainEntry {
  std::string service;
  std::string account;
};

class KeyStore {
 public:
  KeyStore(std::filesystem::path key_file, std::shared_ptr<CredentialStore> credentials,
           KeychainEntry entry);

  const std::filesystem::path& key_file() const { return key_file_; }

  // The key file's mode, or none without a key file.
  Result<std::optional<StorageMode>> mode() const;
  // Writes the key into the credential store, reads it back, and only then writes a
  // keychain-mode key file.
  Status store_in_keychain(const VaultKey& key) const;
  Result<VaultKey> load_from_keychain() const;
  // Wraps the key under the password with a fresh salt and nonce, removes the keychain
  // item, and writes a password-mode key file.
  Status store_with_password(const VaultKey& key, std::string_view password) const;
  Result<VaultKey> load_with_password(std::string_view password) const;
  // Removes the keychain item (ignoring failures) and the key file.
  Status clear() const;

  Result<std::optional<KeyRecord>> read_record() const;
  Status write_record(const KeyRecord& record) const;

 private:
  std::filesystem::path key_file_;
  std::shared_ptr<CredentialStore> credentials_;
  KeychainEntry entry_;
};

}  // namespace orvane
