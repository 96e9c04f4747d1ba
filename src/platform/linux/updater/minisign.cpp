/*
 * Turns the text of key and signature files into fixed-size fields and checks a message against
 * them with libsodium. The parsers do the length checks, because libsodium takes keys and
 * signatures as bare pointers; `verify` therefore relies on a `Signature` that came from
 * `parse_signature`. It compares key ids first, then checks the signature of the message or its
 * hash, then the one that covers the trusted comment.
 */
#include "platform/linux/updater/minisign.h"

#include <sodium.h>

#include <cstring>
#include <vector>

namespace orvane::minisign {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
// The space at the end belongs to the prefix: what follows it is the exact text the global
// signature covers.
constexpr std::string_view kTrusted = "trusted comment: ";
constexpr std::size_t kAlgorithmBytes = 2;
constexpr std::size_t kKeyIdBytes = 8;

std::string_view trim(std::string_view s) {
  auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// Blank lines are dropped only at the end; one at the start or in the middle still counts, so the
// callers' line counts refuse it. "a\r\nb\n\n" gives "a" and "b". The views point into `text`,
// which must outlive them.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  while (!lines.empty() && trim(lines.back()).empty()) lines.pop_back();
  return lines;
}

const unsigned char* bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

std::expected<std::string, std::string> base64_decode(std::string_view text) {
  text = trim(text);
  // Base64 text is longer than what it decodes to, so its own length is room enough.
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium stops at the first character it cannot decode and still
  // reports success. Comparing `end` with the end of the text is what refuses trailing garbage.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                        text.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::unexpected("geçerli bir Base64 metni değil");
  }
  out.resize(length);
  return out;
}

std::expected<PublicKey, std::string> parse_public_key(std::string_view text) {
  auto lines = lines_of(text);
  if (!lines.empty() && lines.front().starts_with(kUntrusted)) lines.erase(lines.begin());
  if (lines.size() != 1) return std::unexpected("güncelleme anahtarı okunamadı");
  auto raw = base64_decode(lines.front());
  // 2 + 8 + 32 = 42 bytes. The exact size makes the fixed offsets of the copies below valid.
  if (!raw || raw->size() != kAlgorithmBytes + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES ||
      raw->compare(0, kAlgorithmBytes, "Ed") != 0) {
    return std::unexpected("güncelleme anahtarı okunamadı");
  }
  PublicKey key;
  std::memcpy(key.key_id.data(), raw->data() + kAlgorithmBytes, kKeyIdBytes);
  std::memcpy(key.key.data(), raw->data() + kAlgorithmBytes + kKeyIdBytes, key.key.size());
  return key;
}

std::expected<Signature, std::string> parse_signature(std::string_view signature_file) {
  auto lines = lines_of(signature_file);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return std::unexpected("imza dosyası okunamadı");
  }
  auto signature = base64_decode(lines[1]);
  auto global = base64_decode(lines[3]);
  // 2 + 8 + 64 = 74 bytes for the signature line; the global signature is a bare 64, without
  // algorithm or key id.
  if (!signature || signature->size() != kAlgorithmBytes + kKeyIdBytes + crypto_sign_BYTES ||
      !global || global->size() != crypto_sign_BYTES) {
    return std::unexpected("imza dosyası okunamadı");
  }
  std::string_view algorithm = std::string_view(*signature).substr(0, kAlgorithmBytes);
  if (algorithm != "ED" && algorithm != "Ed") return std::unexpected("imza algoritması desteklenmiyor");
  Signature parsed;
  parsed.prehashed = algorithm == "ED";
  std::memcpy(parsed.key_id.data(), signature->data() + kAlgorithmBytes, kKeyIdBytes);
  parsed.signature = signature->substr(kAlgorithmBytes + kKeyIdBytes);
  // Kept untrimmed, since a changed byte would make the global signature fail.
  parsed.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  parsed.global_signature = std::move(*global);
  return parsed;
}

// The key id is only a label that neither signature covers. A match permits an early refusal of
// the wrong key but proves nothing until `verify` has run.
std::expected<void, std::string> check_signer(const PublicKey& key, const Signature& signature) {
  if (signature.key_id != key.key_id) return std::unexpected("paket başka bir anahtarla imzalanmış");
  return {};
}

std::expected<void, std::string> verify(const PublicKey& key, const Signature& signature,
                                        std::string_view message) {
  // A repeated call returns 1, so only a negative result is a failure.
  if (sodium_init() < 0) return std::unexpected("imza doğrulayıcı başlatılamadı");
  if (auto signer = check_signer(key, signature); !signer) return signer;

  std::string_view signed_bytes = message;
  // Declared outside the branch because `signed_bytes` may point into it until the check below.
  std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
  if (signature.prehashed) {
    crypto_generichash(digest.data(), digest.size(), bytes(message), message.size(), nullptr, 0);
    signed_bytes = std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size());
  }
  if (crypto_sign_verify_detached(bytes(signature.signature), bytes(signed_bytes),
                                  signed_bytes.size(), key.key.data()) != 0) {
    return std::unexpected("paketin imzası geçersiz");
  }
  // The trusted comment is bound to the signature by the global signature.
  std::string global_message = signature.signature + signature.trusted_comment;
  // Signed are the 64 raw signature bytes followed directly by the comment, so a comment taken
  // from another signature fails here.
  if (crypto_sign_verify_detached(bytes(signature.global_signature), bytes(global_message),
                                  global_message.size(), key.key.data()) != 0) {
    return std::unexpected("imzanın güvenilir açıklaması geçersiz");
  }
  return {};
}

}  // namespace orvane::minisign
