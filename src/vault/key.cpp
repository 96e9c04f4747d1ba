#include "vault/key.h"

#include <argon2.h>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/json.h"
#include "vault/bip39_english.h"
#include "vault/text.h"

namespace orvane {
namespace {

// BIP-39 seed: PBKDF2-HMAC-SHA512 over the phrase, salt "mnemonic" (empty passphrase).
constexpr int kSeedRounds = 2048;
constexpr std::size_t kSeedSize = 64;
constexpr std::string_view kSeedSalt = "mnemonic";

// One fixed label binds the HKDF output to this use, so the same phrase would give a
// different key to any other program that derives keys from BIP-39 seeds.
constexpr std::string_view kDerivationLabel = "yerel-depo-anah-turet-v1";

// Argon2id cost for the master password: 19 MiB and two passes, a cost chosen to stay
// near a fifth of a second per unlock on ordinary hardware while making guessing slow.
constexpr std::uint32_t kArgonMemoryKib = 19456;
constexpr std::uint32_t kArgonPasses = 2;
constexpr std::uint32_t kArgonLanes = 1;
constexpr std::size_t kKekSize = 32;
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

constexpr std::string_view kReadBackFailed =
    "anahtar yazıldı ama geri okunamadı; bu sistemde kalıcı anahtar deposu yok";

SecretString to_hex(std::span<const unsigned char> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  SecretString hex;
  hex.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 0x0F]);
  }
  return hex;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Hex in either case, even length; none otherwise.
std::optional<SecretBytes> from_hex(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  SecretBytes bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = hex_value(hex[i]);
    const int lo = hex_value(hex[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes.push_back(static_cast<unsigned char>(hi * 16 + lo));
  }
  return bytes;
}

std::string openssl_error_text() {
  const unsigned long code = ERR_get_error();
  if (code == 0) return "bilinmeyen hata";
  char buffer[256];
  ERR_error_string_n(code, buffer, sizeof buffer);
  ERR_clear_error();
  return buffer;
}

std::optional<std::uint16_t> word_index(std::string_view word) {
  const auto& words = bip39::kEnglishWords;
  const auto found = std::lower_bound(words.begin(), words.end(), word);
  if (found == words.end() || *found != word) return std::nullopt;
  return static_cast<std::uint16_t>(found - words.begin());
}

std::string word_count_error(std::size_t count) {
  return "mnemonic has an invalid word count: " + std::to_string(count) +
         ". Word count must be 12, 15, 18, 21, or 24";
}

std::string unknown_word_error(std::size_t position) {
  return "mnemonic contains an unknown word (word " + std::to_string(position) + ")";
}

// The checksum of BIP-39: the first entropy-bits/32 bits of SHA-256 of the entropy.
unsigned char checksum_bits(std::span<const unsigned char> entropy, std::size_t bits) {
  SecretBytes digest(SHA256_DIGEST_LENGTH);
  SHA256(entropy.data(), entropy.size(), digest.data());
  return static_cast<unsigned char>(digest[0] >> (8 - bits));
}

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
  if (ctx.get() == nullptr ||
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, kek.data(), nonce.data()) != 1) {
    return fail(keying_failed());
  }
  std::vector<unsigned char> out(VaultKey::kSize + kTagSize);
  int written = 0;
  int final_written = 0;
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
  if (wrapped.size() < kTagSize) return fail(AppError::wrong_key());
  const std::size_t body = wrapped.size() - kTagSize;
  CipherContext ctx;
  if (ctx.get() == nullptr ||
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1 ||
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, kek.data(), nonce.data()) != 1) {
    return fail(keying_failed());
  }
  SecretBytes plain(body + 16);
  int written = 0;
  int final_written = 0;
  std::vector<unsigned char> tag(wrapped.begin() + static_cast<std::ptrdiff_t>(body), wrapped.end());
  if (EVP_DecryptUpdate(ctx.get(), plain.data(), &written, wrapped.data(), static_cast<int>(body)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize), tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), plain.data() + written, &final_written) != 1) {
    ERR_clear_error();
    return fail(AppError::wrong_key());
  }
  plain.resize(static_cast<std::size_t>(written + final_written));
  return plain;
}

// Writes the whole text to a temporary file beside `path` and renames it into place, so
// the key file is never seen half-written.
Status write_file_whole(const std::filesystem::path& path, std::string_view text) {
  const std::filesystem::path temporary = path.string() + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return fail(AppError::io(std::strerror(errno)));
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      return fail(AppError::io(std::strerror(saved)));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int saved = errno;
    ::unlink(temporary.c_str());
    return fail(AppError::io(std::strerror(saved)));
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temporary.c_str());
    return fail(AppError::io(std::strerror(saved)));
  }
  return {};
}

Result<std::string> read_file_whole(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(AppError::io(std::strerror(errno)));
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int saved = errno;
      ::close(fd);
      return fail(AppError::io(std::strerror(saved)));
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

}  // namespace

// --- Mnemonic ---

Mnemonic::~Mnemonic() = default;

std::expected<Mnemonic, std::string> Mnemonic::parse(std::string_view phrase) {
  const std::vector<std::string_view> words = vault_text::split_white_space(phrase);
  if (words.empty()) return std::unexpected(word_count_error(0));
  if (!word_index(words[0])) return std::unexpected(unknown_word_error(0));
  const std::size_t count = words.size();
  if (count < 12 || count > 24 || count % 3 != 0) return std::unexpected(word_count_error(count));

  std::vector<std::uint16_t, WipingAllocator<std::uint16_t>> indices;
  indices.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const auto index = word_index(words[i]);
    if (!index) return std::unexpected(unknown_word_error(i));
    indices.push_back(*index);
  }

  // 11 bits per word: the entropy (32 bits per 3 words) followed by its checksum.
  const std::size_t total_bits = count * 11;
  const std::size_t checksum_length = total_bits / 33;
  const std::size_t entropy_bytes = (total_bits - checksum_length) / 8;
  SecretBytes bits((total_bits + 7) / 8, 0);
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t b = 0; b < 11; ++b) {
      if ((indices[i] >> (10 - b)) & 1) {
        const std::size_t at = i * 11 + b;
        bits[at / 8] = static_cast<unsigned char>(bits[at / 8] | (0x80 >> (at % 8)));
      }
    }
  }
  const unsigned char stored = static_cast<unsigned char>(bits[entropy_bytes] >> (8 - checksum_length));
  const unsigned char expected =
      checksum_bits(std::span<const unsigned char>(bits.data(), entropy_bytes), checksum_length);
  if (stored != expected) return std::unexpected(std::string("the mnemonic has an invalid checksum"));
  return Mnemonic(std::move(indices));
}

std::expected<Mnemonic, std::string> Mnemonic::from_entropy(std::span<const unsigned char> entropy) {
  if (entropy.size() < 16 || entropy.size() > 32 || entropy.size() % 4 != 0) {
    return std::unexpected("invalid entropy length: " + std::to_string(entropy.size() * 8) + " bits");
  }
  const std::size_t checksum_length = entropy.size() / 4;
  const std::size_t count = (entropy.size() * 8 + checksum_length) / 11;
  SecretBytes bits(entropy.begin(), entropy.end());
  bits.push_back(static_cast<unsigned char>(checksum_bits(entropy, checksum_length) << (8 - checksum_length)));
  std::vector<std::uint16_t, WipingAllocator<std::uint16_t>> indices;
  indices.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint16_t index = 0;
    for (std::size_t b = 0; b < 11; ++b) {
      const std::size_t at = i * 11 + b;
      index = static_cast<std::uint16_t>((index << 1) | ((bits[at / 8] >> (7 - at % 8)) & 1));
    }
    indices.push_back(index);
  }
  return Mnemonic(std::move(indices));
}

SecretString Mnemonic::phrase() const {
  SecretString text;
  text.reserve(indices_.size() * 9);
  for (std::size_t i = 0; i < indices_.size(); ++i) {
    if (i > 0) text.push_back(' ');
    text.append(bip39::kEnglishWords[indices_[i]]);
  }
  return text;
}

std::vector<std::string> RecoveryPhrase::words() const {
  std::vector<std::string> out;
  for (std::string_view word : vault_text::split_white_space(text_.view())) out.emplace_back(word);
  return out;
}

// --- VaultKey ---

VaultKey::VaultKey(std::span<const unsigned char, kSize> bytes) {
  std::copy(bytes.begin(), bytes.end(), bytes_.begin());
}

VaultKey::VaultKey(const VaultKey& other) : bytes_(other.bytes_) {}

VaultKey& VaultKey::operator=(const VaultKey& other) {
  bytes_ = other.bytes_;
  return *this;
}

VaultKey::~VaultKey() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }

Result<VaultKey::Generated> VaultKey::generate() {
  SecretBytes entropy(16);
  if (RAND_bytes(entropy.data(), static_cast<int>(entropy.size())) != 1) {
    return fail(AppError::other("kurtarma ifadesi üretilemedi: " + openssl_error_text()));
  }
  auto mnemonic = Mnemonic::from_entropy(entropy);
  OPENSSL_cleanse(entropy.data(), entropy.size());
  if (!mnemonic) return fail(AppError::other("kurtarma ifadesi üretilemedi: " + mnemonic.error()));
  VaultKey key = derive_from_mnemonic(*mnemonic);
  return Generated{std::move(key), RecoveryPhrase(mnemonic->phrase())};
}

Result<VaultKey> VaultKey::from_recovery_phrase(std::string_view typed) {
  SecretString joined;
  joined.reserve(typed.size());
  for (std::string_view word : vault_text::split_white_space(typed)) {
    if (!joined.empty()) joined.push_back(' ');
    joined.append(word);
  }
  auto mnemonic = Mnemonic::parse(joined.view());
  if (!mnemonic) return fail(AppError::invalid_recovery_phrase(mnemonic.error()));
  return derive_from_mnemonic(*mnemonic);
}

VaultKey VaultKey::derive_from_mnemonic(const Mnemonic& mnemonic) {
  const SecretString phrase = mnemonic.phrase();
  SecretBytes seed(kSeedSize);
  PKCS5_PBKDF2_HMAC(phrase.c_str(), static_cast<int>(phrase.size()),
                    reinterpret_cast<const unsigned char*>(kSeedSalt.data()), static_cast<int>(kSeedSalt.size()),
                    kSeedRounds, EVP_sha512(), static_cast<int>(seed.size()), seed.data());

  // HKDF-SHA256: extract with a salt of 32 zero bytes, expand with the label.
  const std::array<unsigned char, 32> zero_salt{};
  SecretBytes out(kSize);
  std::size_t out_size = out.size();
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr);
  const bool ok =
      ctx != nullptr && EVP_PKEY_derive_init(ctx) == 1 && EVP_PKEY_CTX_set_hkdf_md(ctx, EVP_sha256()) == 1 &&
      EVP_PKEY_CTX_set1_hkdf_salt(ctx, zero_salt.data(), static_cast<int>(zero_salt.size())) == 1 &&
      EVP_PKEY_CTX_set1_hkdf_key(ctx, seed.data(), static_cast<int>(seed.size())) == 1 &&
      EVP_PKEY_CTX_add1_hkdf_info(ctx, reinterpret_cast<const unsigned char*>(kDerivationLabel.data()),
                                  static_cast<int>(kDerivationLabel.size())) == 1 &&
      EVP_PKEY_derive(ctx, out.data(), &out_size) == 1 && out_size == kSize;
  EVP_PKEY_CTX_free(ctx);
  // These primitives fail only when the library itself is broken; there is no key then.
  if (!ok) std::abort();
  return VaultKey(std::span<const unsigned char, kSize>(out.data(), kSize));
}

std::optional<VaultKey> VaultKey::from_hex(std::string_view hex) {
  auto bytes = orvane::from_hex(hex);
  if (!bytes || bytes->size() != kSize) return std::nullopt;
  return VaultKey(std::span<const unsigned char, kSize>(bytes->data(), kSize));
}

SecretString VaultKey::to_hex() const { return orvane::to_hex(bytes_); }

// --- Key file ---

std::string_view to_string(StorageMode mode) {
  return mode == StorageMode::Password ? "password" : "keychain";
}

std::string serialize_key_record(const KeyRecord& record) {
  std::vector<std::pair<std::string_view, std::string_view>> fields;
  fields.emplace_back("mode", to_string(record.mode));
  if (record.salt) fields.emplace_back("salt", *record.salt);
  if (record.nonce) fields.emplace_back("nonce", *record.nonce);
  if (record.wrapped) fields.emplace_back("wrapped", *record.wrapped);
  std::string text = "{\n";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    text += "  ";
    text += Json(fields[i].first).dump();
    text += ": ";
    text += Json(fields[i].second).dump();
    if (i + 1 < fields.size()) text += ',';
    text += '\n';
  }
  text += '}';
  return text;
}

std::expected<KeyRecord, std::string> parse_key_record(std::string_view text) {
  try {
    const Json value = Json::parse(text);
    if (!value.is_object()) {
      return std::unexpected("invalid type: " + std::string(value.type_name()) + ", expected struct KeyRecord");
    }
    if (!value.contains("mode")) return std::unexpected(std::string("missing field `mode`"));
    const std::string mode = value.at("mode").get<std::string>();
    KeyRecord record;
    if (mode == "keychain") {
      record.mode = StorageMode::Keychain;
    } else if (mode == "password") {
      record.mode = StorageMode::Password;
    } else {
      return std::unexpected("unknown variant `" + mode + "`, expected `keychain` or `password`");
    }
    const auto optional_text = [&](const char* key) -> std::optional<std::string> {
      const auto found = value.find(key);
      if (found == value.end() || found->is_null()) return std::nullopt;
      return found->get<std::string>();
    };
    record.salt = optional_text("salt");
    record.nonce = optional_text("nonce");
    record.wrapped = optional_text("wrapped");
    return record;
  } catch (const Json::exception& error) {
    return std::unexpected(std::string(error.what()));
  }
}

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

// --- KeyStore ---

KeyStore::KeyStore(std::filesystem::path key_file, std::shared_ptr<CredentialStore> credentials,
                   KeychainEntry entry)
    : key_file_(std::move(key_file)), credentials_(std::move(credentials)), entry_(std::move(entry)) {}

Result<std::optional<StorageMode>> KeyStore::mode() const {
  auto record = read_record();
  if (!record) return fail(record.error());
  if (!*record) return std::optional<StorageMode>();
  return std::optional<StorageMode>((*record)->mode);
}

Status KeyStore::store_in_keychain(const VaultKey& key) const {
  const SecretString hex = key.to_hex();
  if (auto stored = credentials_->set_secret(entry_.service, entry_.account, hex.view()); !stored) {
    return fail(AppError::from_credential_store(stored.error()));
  }
  // A store that accepts a write but cannot give it back (a session-only keyring, a
  // broken backend) would lose the key at the next start: read it back before the key
  // file claims keychain mode.
  auto read_back = credentials_->get_secret(entry_.service, entry_.account);
  if (!read_back || read_back->size() != hex.size() ||
      CRYPTO_memcmp(read_back->c_str(), hex.c_str(), hex.size()) != 0) {
    return fail(AppError::keychain(std::string(kReadBackFailed)));
  }
  return write_record(KeyRecord{StorageMode::Keychain, std::nullopt, std::nullopt, std::nullopt});
}

Result<VaultKey> KeyStore::load_from_keychain() const {
  auto secret = credentials_->get_secret(entry_.service, entry_.account);
  if (!secret) return fail(AppError::from_credential_store(secret.error()));
  auto key = VaultKey::from_hex(secret->view());
  if (!key) return fail(AppError::wrong_key());
  return std::move(*key);
}

Status KeyStore::store_with_password(const VaultKey& key, std::string_view password) const {
  SecretBytes salt(kSaltSize);
  std::vector<unsigned char> nonce(kNonceSize);
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1 ||
      RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1) {
    return fail(AppError::other("rastgele sayı üretilemedi: " + openssl_error_text()));
  }
  auto kek = derive_kek(password, salt);
  if (!kek) return fail(kek.error());
  auto wrapped = wrap_key(key, *kek, nonce);
  if (!wrapped) return fail(wrapped.error());
  // The keychain copy must not outlive the switch to password mode; a missing item or an
  // unreachable store is fine here.
  (void)credentials_->delete_secret(entry_.service, entry_.account);
  KeyRecord record{StorageMode::Password, std::string(orvane::to_hex(salt).view()),
                   std::string(orvane::to_hex(nonce).view()), std::string(orvane::to_hex(*wrapped).view())};
  return write_record(record);
}

Result<VaultKey> KeyStore::load_with_password(std::string_view password) const {
  auto read = read_record();
  if (!read) return fail(read.error());
  if (!*read) return fail(AppError::vault_missing());
  const KeyRecord& record = **read;
  if (record.mode != StorageMode::Password) return fail(AppError::other("kasa parola kipinde değil"));
  if (!record.salt || !record.nonce || !record.wrapped) return fail(AppError::other("anahtar kaydı eksik"));
  auto salt = orvane::from_hex(*record.salt);
  if (!salt) return fail(AppError::other("bozuk tuz"));
  auto nonce = orvane::from_hex(*record.nonce);
  // GCM would take another nonce length, but this file only ever holds 12-byte nonces:
  // anything else means the file was altered.
  if (!nonce || nonce->size() != kNonceSize) return fail(AppError::other("bozuk nonce"));
  auto wrapped = orvane::from_hex(*record.wrapped);
  if (!wrapped) return fail(AppError::other("bozuk anahtar"));
  auto kek = derive_kek(password, *salt);
  if (!kek) return fail(kek.error());
  auto plain = unwrap_key(*wrapped, *kek, *nonce);
  if (!plain) return fail(plain.error());
  if (plain->size() != VaultKey::kSize) return fail(AppError::wrong_key());
  return VaultKey(std::span<const unsigned char, VaultKey::kSize>(plain->data(), VaultKey::kSize));
}

Status KeyStore::clear() const {
  (void)credentials_->delete_secret(entry_.service, entry_.account);
  std::error_code ec;
  const bool exists = std::filesystem::exists(key_file_, ec);
  if (ec || !exists) return {};
  if (!std::filesystem::remove(key_file_, ec) && ec) return fail(AppError::from_filesystem(ec));
  return {};
}

Result<std::optional<KeyRecord>> KeyStore::read_record() const {
  std::error_code ec;
  const bool exists = std::filesystem::exists(key_file_, ec);
  if (ec || !exists) return std::optional<KeyRecord>();
  auto text = read_file_whole(key_file_);
  if (!text) return fail(text.error());
  auto record = parse_key_record(*text);
  if (!record) return fail(AppError::other(record.error()));
  return std::optional<KeyRecord>(std::move(*record));
}

Status KeyStore::write_record(const KeyRecord& record) const {
  std::error_code ec;
  if (key_file_.has_parent_path()) {
    std::filesystem::create_directories(key_file_.parent_path(), ec);
    if (ec) return fail(AppError::from_filesystem(ec));
  }
  return write_file_whole(key_file_, serialize_key_record(record));
}

}  // namespace orvane
