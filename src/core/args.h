// Args: decoding one call's JSON object of arguments, key by key.
//
// A command reads its keys in its documented order. The first failure (a required key
// absent, or a value of the wrong JSON type) is kept and every later read is skipped,
// so the error names the first bad key and the command. Optional keys may be absent or
// null, both meaning none; keys nobody reads are ignored.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace orvane {

// Reads one JSON value into a T, or says why it cannot (in Turkish, for the user).
template <class T>
using Decoded = std::expected<T, std::string>;

class Args {
 public:
  // `object` must be a JSON object; anything else fails the first read.
  Args(std::string_view command, const Json& object);

  std::string text(std::string_view key);
  std::optional<std::string> optional_text(std::string_view key);
  bool boolean(std::string_view key);
  // A JSON integer from 0 to 4294967295; fractions, negatives and larger values fail.
  std::uint32_t u32(std::string_view key);

  // A value of a structured type, read by `decode(const Json&) -> Decoded<T>`.
  template <class T, class Decode>
  T value(std::string_view key, Decode&& decode) {
    const Json* found = find(key, /*optional=*/false);
    if (found == nullptr) return T{};
    Decoded<T> decoded = decode(*found);
    if (!decoded) {
      fail(key, decoded.error());
      return T{};
    }
    return std::move(*decoded);
  }

  template <class T, class Decode>
  std::optional<T> optional_value(std::string_view key, Decode&& decode) {
    const Json* found = find(key, /*optional=*/true);
    if (found == nullptr) return std::nullopt;
    Decoded<T> decoded = decode(*found);
    if (!decoded) {
      fail(key, decoded.error());
      return std::nullopt;
    }
    return std::move(*decoded);
  }

  bool failed() const { return failed_; }
  // The bridge's error text of the first failure.
  const std::string& error() const { return error_; }

  // The Turkish name of a JSON value's type ("metin", "sayı", ...), for reasons.
  static std::string_view type_name(const Json& value);

 private:
  // The value under `key`, or null when the read is skipped, the key is absent, or
  // (for optional keys) the value is null. A missing required key records the failure;
  // a required key holding null is returned for the typed reader to refuse.
  const Json* find(std::string_view key, bool optional);
  void fail(std::string_view key, std::string_view reason);

  std::string command_;
  const Json& object_;
  bool failed_ = false;
  std::string error_;
};

// The reason text for a value of the wrong type: "<expected> bekleniyordu, <found> geldi".
std::string wrong_type(std::string_view expected, const Json& found);

}  // namespace orvane
