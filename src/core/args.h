// Args: decoding one call's JSON object of arguments, key by key.
//
// A command's binder reads its keys one after another. The first failure (a required key
// absent, or a value of the wrong JSON type) is kept and every later read is skipped,
// so the error names the first bad key and the command. Optional keys may be absent or
// null, both meaning none; keys nobody reads are ignored.
//
// A recorder (`Args::recorder`) reads nothing: every read answers an empty value and is
// noted instead, so a test can run a command's binder without input and compare what it
// reads with the command's declaration (contract/commands.json). Binders therefore read
// every key they use unconditionally, before doing any work.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace orvane {

// Reads one JSON value into a T, or says why it cannot (in Turkish, for the user).
template <class T>
using Decoded = std::expected<T, std::string>;

// One read a recorder noted.
struct ArgRead {
  enum class Kind { text, boolean, u32, value };
  std::string key;
  Kind kind = Kind::text;
  bool optional = false;
  // For `value` reads: runs the command's decoder on a JSON value and answers its
  // refusal text, or none when it accepted the value.
  std::function<std::optional<std::string>(const Json&)> probe;
};

class Args {
 public:
  // `object` must be a JSON object; anything else fails the first read.
  Args(std::string_view command, const Json& object);

  static Args recorder(std::string_view command);
  // What a recorder noted, in reading order (empty for a decoding Args).
  const std::vector<ArgRead>& reads() const { return reads_; }

  std::string text(std::string_view key);
  std::optional<std::string> optional_text(std::string_view key);
  bool boolean(std::string_view key);
  // A JSON integer from 0 to 4294967295; fractions, negatives and larger values fail.
  std::uint32_t u32(std::string_view key);
  std::optional<std::uint32_t> optional_u32(std::string_view key);

  // A value of a structured type, read by `decode(const Json&) -> Decoded<T>`.
  template <class T, class Decode>
  T value(std::string_view key, Decode&& decode) {
    if (recording_) {
      note_value<T>(key, false, decode);
      return T{};
    }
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
    if (recording_) {
      note_value<T>(key, true, decode);
      return std::nullopt;
    }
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
  std::uint32_t read_u32(std::string_view key, const Json& found);
  void fail(std::string_view key, std::string_view reason);
  // True when recording: the read is noted and the caller answers an empty value.
  bool note(std::string_view key, ArgRead::Kind kind, bool optional);
  template <class T, class Decode>
  void note_value(std::string_view key, bool optional, Decode& decode) {
    note(key, ArgRead::Kind::value, optional);
    reads_.back().probe = [decode](const Json& value) -> std::optional<std::string> {
      Decoded<T> decoded = decode(value);
      if (decoded) return std::nullopt;
      return decoded.error();
    };
  }

  std::string command_;
  const Json& object_;
  bool failed_ = false;
  std::string error_;
  bool recording_ = false;
  std::vector<ArgRead> reads_;
};

// The reason text for a value of the wrong type: "<expected> bekleniyordu, <found> geldi".
std::string wrong_type(std::string_view expected, const Json& found);

}  // namespace orvane
