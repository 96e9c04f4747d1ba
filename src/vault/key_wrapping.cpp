/*
 * Wraps the vault key under a master password and unwraps it again. Wrapping draws a random salt
 * and nonce, derives a key-encryption key from password and salt, encrypts the vault key with it
 * and returns salt, nonce and ciphertext as hex. Unwrapping decodes those texts, repeats the
 * derivation with the stored salt and lets the GCM tag decide whether password and data fit. No
 * state is kept between calls.
 */
#include "vault/key_wrapping.h"

#include <argon2.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <vector>

namespace orvane {
namespace {

// Argon2id cost for the master password: 19 MiB and two passes, a cost chosen to stay
// near a fifth of a second per unlock on ordinary hardware while making guessing slow.
constexpr std::uint32_t kArgonMemoryKib = 19456;
// The key file's fields carry no cost settings, so changing the memory, passes or lanes would
// derive another key and leave every key wrapped earlier unopenable.
constexpr std::uint32_t kArgonPasses = 2;
constexpr std::uint32_t kArgonLanes = 1;
constexpr std::size_t kKekSize = 32;
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

// Owns one OpenSSL cipher context, freed on every return path. Copying is deleted because two
// owners would free the same context twice. Allocation can fail, so users test get() for null
// first.
class CipherContext {
 public:
  CipherContext() : ctx_(EVP_CIPHER_CTX_new()) {}
  ~CipherContext() { EVP_CIPHER_CTX_free(ctx_); }
  CipherContext(const CipherContext&) = delete;
  CipherContext& operator=(const CipherContext&) = delete;
  EVP_CIPHER_CTX* get() const { return ctx_; }

 private:
  EVP_CIPHER_CTX* ctx_;
};

AppError keying_failed() { return AppError::other("şifreleme başlatılamadı: " + openssl_error_text()); }

// AES-256-GCM with empty associated data: 32 bytes of ciphertext followed by the tag.
Result<std::vector<unsigned char>> wrap_key(const VaultKey& key, std::span<const unsigned char> kek,
                                            std::span<const unsigned char> nonce) {
  CipherContext ctx;
  // The order matters: the cipher is chosen first, then the nonce length, and only then are key
  // and nonce handed over, since the nonce is read at the length set before.
  if (ctx.get() == nullptr ||
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, kek.data(), nonce.data()) != 1) {
    return fail(keying_failed());
  }
  std::vector<unsigned char> out(VaultKey::kSize + kTagSize);
  int written = 0;
  int final_written = 0;
  // GCM adds no padding, so 32 key bytes give 32 ciphertext bytes. The tag exists only after the
  // final call and goes to offset 32, making 48 bytes in all.
  if (EVP_EncryptUpdate(ctx.get(), out.data(), &written, key.bytes().data(),
                        static_cast<int>(VaultKey::kSize)) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), out.data() + written, &final_written) != 1 ||
      static_cast<std::size_t>(written + final_written) != VaultKey::kSize ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                          out.data() + VaultKey::kSize) != 1) {
    return fail(AppError::other("anahtar sarmalanamadı"));
  }
  return out;
}

// The plaintext of `wrapped` (ciphertext then tag); WrongKey when the tag does not match.
Result<SecretBytes> unwrap_key(std::span<const unsigned char> wrapped, std::span<const unsigned char> kek,
                               std::span<const unsigned char> nonce) {
  // Without this test the unsigned subtraction below would wrap around. A regular 48-byte input
  // leaves a body of 32.
  if (wrapped.size() < kTagSize) return fail(AppError::wrong_key());
  const std::size_t body = wrapped.size() - kTagSize;
  CipherContext ctx;
  if (ctx.get() == nullptr ||
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1 ||
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, kek.data(), nonce.data()) != 1) {
    return fail(keying_failed());
  }
  // Allocated with 16 bytes to spare; the resize at the end cuts it to the bytes really written.
  SecretBytes plain(body + 16);
  int written = 0;
  int final_written = 0;
  std::vector<unsigned char> tag(wrapped.begin() + static_cast<std::ptrdiff_t>(body), wrapped.end());
  // The tag has to be set before the final call, which does the comparison. Until that succeeds
  // the decrypted bytes are unauthenticated, so on failure they are dropped.
  if (EVP_DecryptUpdate(ctx.get(), plain.data(), &written, wrapped.data(), static_cast<int>(body)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), plain.data() + written, &final_written) != 1) {
    // A wrong password is an ordinary outcome; its entries must not linger in OpenSSL's error
    // queue and be taken for the cause of a later failure.
    ERR_clear_error();
    return fail(AppError::wrong_key());
  }
  plain.resize(static_cast<std::size_t>(written + final_written));
  return plain;
}

}  // namespace

Result<SecretBytes> derive_kek(std::string_view password, std::span<const unsigned char> salt) {
  SecretBytes kek(kKekSize);
  const int rc = argon2id_hash_raw(kArgonPasses, kArgonMemoryKib, kArgonLanes, password.data(), password.size(),
                                   salt.data(), salt.size(), kek.data(), kek.size());
  if (rc != ARGON2_OK) {
    std::string reason;
    switch (rc) {
      case ARGON2_SALT_TOO_SHORT: reason = "salt is too short"; break;
      case ARGON2_SALT_TOO_LONG: reason = "salt is too long"; break;
      case ARGON2_PWD_TOO_LONG: reason = "password is too long"; break;
      case ARGON2_MEMORY_ALLOCATION_ERROR: reason = "memory allocation failed"; break;
      // The library's own message is lowercased to read like the fixed reasons above.
      default: {
        reason = argon2_error_message(rc);
        std::transform(reason.begin(), reason.end(), reason.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      }
    }
    return fail(AppError::other("parola türetilemedi: " + reason));
  }
  return kek;
}

Result<PasswordWrapping> wrap_with_password(const VaultKey& key, std::string_view password) {
  SecretBytes salt(kSaltSize);
  std::vector<unsigned char> nonce(kNonceSize);
  // Both are drawn anew for each wrapping: GCM loses its protection when a nonce repeats under one
  // key.
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1 ||
      RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1) {
    return fail(AppError::other("rastgele sayı üretilemedi: " + openssl_error_text()));
  }
  auto kek = derive_kek(password, salt);
  if (!kek) return fail(kek.error());
  auto wrapped = wrap_key(key, *kek, nonce);
  if (!wrapped) return fail(wrapped.error());
  return PasswordWrapping{std::string(hex_encode(salt).view()), std::string(hex_encode(nonce).view()),
                          std::string(hex_encode(*wrapped).view())};
}

Result<VaultKey> unwrap_with_password(const PasswordWrapping& fields, std::string_view password) {
  // The fields are decoded before the derivation, so malformed hex fails without paying for
  // Argon2.
  auto salt = hex_decode(fields.salt);
  if (!salt) return fail(AppError::other("bozuk tuz"));
  auto nonce = hex_decode(fields.nonce);
  // GCM would take another nonce length, but this file only ever holds 12-byte nonces:
  // anything else means the file was altered.
  if (!nonce || nonce->size() != kNonceSize) return fail(AppError::other("bozuk nonce"));
  auto wrapped = hex_decode(fields.wrapped);
  if (!wrapped) return fail(AppError::other("bozuk anahtar"));
  auto kek = derive_kek(password, *salt);
  if (!kek) return fail(kek.error());
  auto plain = unwrap_key(*wrapped, *kek, *nonce);
  if (!plain) return fail(plain.error());
  // A matching tag doesn't prove the length: 16 bytes of tag alone would give an empty plaintext.
  // The fixed-size span below needs exactly 32 bytes.
  if (plain->size() != VaultKey::kSize) return fail(AppError::wrong_key());
  return VaultKey(std::span<const unsigned char, VaultKey::kSize>(plain->data(), VaultKey::kSize));
}

}  // namespace orvane
