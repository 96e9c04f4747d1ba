/*
 * Decodes one call's JSON arguments into typed values, key by key. Each reader goes first through
 * `note`, which ends the read early in a recorder, then through `find`, which settles earlier
 * failures, non-object arguments and absent keys; a type check on the found value follows. Readers
 * return an empty value on failure, so a binder's values mean something only once `failed()` is
 * known to be false.
 */
#include "core/args.h"

#include <limits>

namespace orvane {

// Copies the command name but keeps only a reference to `object`, which must outlive every read.
Args::Args(std::string_view command, const Json& object) : command_(command), object_(object) {}

Args Args::recorder(std::string_view command) {
  // Static because the returned Args still refers to it; a local object would be gone by then.
  static const Json kNothing = Json::object();
  Args args(command, kNothing);
  args.recording_ = true;
  return args;
}

bool Args::note(std::string_view key, ArgRead::Kind kind, bool optional) {
  if (!recording_) return false;
  // The probe starts empty; `note_value` fills it through `reads_.back()` straight after this
  // call.
  reads_.push_back({std::string(key), kind, optional, {}});
  return true;
}

std::string_view Args::type_name(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "nesne";
    case Json::value_t::array: return "dizi";
    case Json::value_t::string: return "metin";
    case Json::value_t::boolean: return "mantıksal değer";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "tam sayı";
    case Json::value_t::number_float: return "ondalıklı sayı";
    case Json::value_t::binary: return "ikili veri";
    case Json::value_t::discarded: return "geçersiz değer";
  }
  return "geçersiz değer";
}

// For example, "metin" expected and 5 found gives "metin bekleniyordu, tam sayı geldi".
std::string wrong_type(std::string_view expected, const Json& found) {
  return std::string(expected) + " bekleniyordu, " + std::string(Args::type_name(found)) + " geldi";
}

void Args::fail(std::string_view key, std::string_view reason) {
  if (failed_) return;
  failed_ = true;
  error_ = "`" + command_ + "` komutunun `" + std::string(key) + "` argümanı geçersiz: " +
           std::string(reason);
}

const Json* Args::find(std::string_view key, bool optional) {
  if (failed_) return nullptr;
  // Tested before the lookup, because `find` on an array or a text returns `end()` and would pass
  // for an absent key. Optional reads fail here too.
  if (!object_.is_object()) {
    fail(key, "argümanlar bir JSON nesnesi olmalı");
    return nullptr;
  }
  auto it = object_.find(key);
  if (it == object_.end()) {
    if (!optional) fail(key, "zorunlu anahtar eksik");
    return nullptr;
  }
  // An optional null means none; a required null is a value of the wrong type, which
  // the typed reader reports.
  if (it->is_null() && optional) return nullptr;
  // Points into the caller's JSON, with no copy made.
  return &*it;
}

std::string Args::text(std::string_view key) {
  if (note(key, ArgRead::Kind::text, false)) return {};
  const Json* found = find(key, false);
  if (found == nullptr) return {};
  if (!found->is_string()) {
    fail(key, wrong_type("metin", *found));
    return {};
  }
  return found->get<std::string>();
}

std::optional<std::string> Args::optional_text(std::string_view key) {
  if (note(key, ArgRead::Kind::text, true)) return std::nullopt;
  const Json* found = find(key, true);
  if (found == nullptr) return std::nullopt;
  if (!found->is_string()) {
    fail(key, wrong_type("metin", *found));
    return std::nullopt;
  }
  return found->get<std::string>();
}

bool Args::boolean(std::string_view key) {
  if (note(key, ArgRead::Kind::boolean, false)) return false;
  const Json* found = find(key, false);
  if (found == nullptr) return false;
  if (!found->is_boolean()) {
    fail(key, wrong_type("mantıksal değer", *found));
    return false;
  }
  return found->get<bool>();
}

std::uint32_t Args::u32(std::string_view key) {
  if (note(key, ArgRead::Kind::u32, false)) return 0;
  const Json* found = find(key, false);
  return found == nullptr ? 0 : read_u32(key, *found);
}

std::optional<std::uint32_t> Args::optional_u32(std::string_view key) {
  if (note(key, ArgRead::Kind::u32, true)) return std::nullopt;
  const Json* found = find(key, true);
  if (found == nullptr) return std::nullopt;
  return read_u32(key, *found);
}

std::uint32_t Args::read_u32(std::string_view key, const Json& found) {
  constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
  // `is_number_integer` is also true for unsigned values, so this test comes first and the next
  // branch sees signed storage only.
  if (found.is_number_unsigned()) {
    auto v = found.get<std::uint64_t>();
    if (v <= kMax) return static_cast<std::uint32_t>(v);
  } else if (found.is_number_integer()) {
    auto v = found.get<std::int64_t>();
    if (v >= 0 && static_cast<std::uint64_t>(v) <= kMax) return static_cast<std::uint32_t>(v);
  } else {
    fail(key, wrong_type("0 ile 4294967295 arasında bir tam sayı", found));
    return 0;
  }
  // Reached by integers outside the range, such as 4294967296 or -1. A fraction such as 1.5 took
  // the wrong-type branch instead.
  fail(key, "0 ile 4294967295 arasında bir tam sayı bekleniyordu, " + found.dump() + " geldi");
  return 0;
}

}  // namespace orvane
