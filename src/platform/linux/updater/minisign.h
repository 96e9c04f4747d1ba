// Verification of minisign signatures (Ed25519), as made by the `minisign` tool.
//
// A public-key file is an "untrusted comment:" line and a key line: Base64 of the
// algorithm "Ed", an 8-byte key id and the 32-byte key. A signature file is an
// "untrusted comment:" line, the signature line (Base64 of the algorithm, the key id and
// the 64-byte signature), a "trusted comment:" line and the global signature line (the
// key's signature of the signature bytes followed by the trusted comment). Algorithm
// "Ed" signs the file itself, "ED" its BLAKE2b-512 hash. Both signatures must hold.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace orvane::minisign {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// Strict Base64 (standard alphabet, padded); surrounding white space is ignored.
std::expected<std::string, std::string> base64_decode(std::string_view text);

// The text of a public-key file, or its key line alone.
std::expected<PublicKey, std::string> parse_public_key(std::string_view text);

struct Signature {
  bool prehashed = false;  // algorithm "ED"
  std::array<std::uint8_t, 8> key_id{};
  std::string signature;         // 64 bytes
  std::string trusted_comment;
  std::string global_signature;  // 64 bytes
};

// Reads the text of a signature file.
std::expected<Signature, std::string> parse_signature(std::string_view signature_file);

// Checks that the signature was made by `key` (without looking at the message).
std::expected<void, std::string> check_signer(const PublicKey& key, const Signature& signature);

// Checks `message` against the signature: signer, signature and trusted comment.
std::expected<void, std::string> verify(const PublicKey& key, const Signature& signature,
                                        std::string_view message);

}  // namespace orvane::minisign
