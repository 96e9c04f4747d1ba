// Password wrapping of the vault key: Argon2id turns the master password into a
// key-encryption key, and AES-256-GCM wraps the vault key under it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/app_error.h"
#include "vault/key.h"

namespace orvane {

// The hex fields of a password-mode key file.
struct PasswordWrapping {
  std::string salt;     // 32 hex digits: the 16-byte Argon2id salt
  std::string nonce;    // 24 hex digits: the 12-byte AES-GCM nonce
  std::string wrapped;  // 96 hex digits: the 32-byte ciphertext followed by the 16-byte tag
};

// Argon2id (v19, 19456 KiB, 2 passes, 1 lane) of the password's UTF-8 bytes and the salt:
// the 32-byte key-encryption key. Fails with Other "parola türetilemedi: " + reason.
Result<SecretBytes> derive_kek(std::string_view password, std::span<const unsigned char> salt);

// Wraps the key under the password with a fresh random salt and nonce.
Result<PasswordWrapping> wrap_with_password(const VaultKey& key, std::string_view password);

// The key the fields and the password give back. Fields that are not hex of the right
// shape fail with Other "bozuk tuz" / "bozuk nonce" / "bozuk anahtar"; a wrong password
// or an altered file fails with WrongKey.
Result<VaultKey> unwrap_with_password(const PasswordWrapping& fields, std::string_view password);

}  // namespace orvane
