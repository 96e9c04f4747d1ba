/*
 * Scans text left to right for token-like forms and builds a new string with the table's values in
 * their place. Each match passes through a label check, then the table's exact lookup, then an
 * index of normalised keys built once per call. Two cursors drive the loop: one marks where the
 * search resumes, the other the first byte not yet copied, so a rejected match is later copied out
 * untouched.
 */
#include "masking/restore.h"

#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "core/utf8.h"
#include "masking/regex.h"
#include "masking/suffixes.h"
#include "masking/turkish.h"

namespace orvane {

namespace {

// Groups: 1 label, 2 number of a bracketed form; 3 label, 4 number of a bare one.
constexpr std::string_view kVariant =
    R"(\\?\[\s?(\p{L}+)(?:\\?_|\s)\s?([0-9]+)\s?\\?\])"
    R"(|(?<![\p{L}\p{N}_\\\[])(\p{L}+)\\?_([0-9]+)(?![\p{L}\p{N}]))";

// Built once even when threads race, and never destroyed, so it stays usable during program exit.
const Regex& variant_pattern() {
  static std::once_flag once;
  static const Regex* instance = nullptr;
  std::call_once(once, [] { instance = new Regex(kVariant); });
  return *instance;
}

const std::unordered_set<std::string>& known_labels() {
  static const std::unordered_set<std::string> labels = [] {
    std::unordered_set<std::string> out;
    for (EntityKind kind : kAllEntityKinds) {
      for (std::string_view label : token_labels(kind)) out.insert(ascii_fold(label));
    }
    return out;
  }();
  return labels;
}

// Leading zeros go but the last digit stays: "007" becomes "7" and "0" remains "0". Both the index
// and the lookup must build their keys here, or equal tokens would stop matching.
std::string variant_key(std::string_view label, std::string_view number) {
  while (number.size() > 1 && number.front() == '0') number.remove_prefix(1);
  return ascii_fold(label) + '_' + std::string(number);
}

// Each variant key of the table's tokens and the one value it names; none when it names
// several (two tokens that differ only in how their label is written).
std::unordered_map<std::string, std::optional<std::string_view>> index_of(const MappingTable& table) {
  std::unordered_map<std::string, std::optional<std::string_view>> index;
  for (const MaskEntry& entry : table.entries()) {
    std::string_view token = entry.token;
    if (!token.starts_with('[') || !token.ends_with(']')) continue;
    token = token.substr(1, token.size() - 2);
    const std::size_t underscore = token.rfind('_');
    if (underscore == std::string_view::npos || !token_number(token)) continue;
    const std::string key = variant_key(token.substr(0, underscore), token.substr(underscore + 1));
    // The views borrow from the table's entries, so the index must not outlive the table.
    const auto [at, added] = index.try_emplace(key, entry.real);
    // Values equal under `fold_key` are no conflict, and the first one is kept. Once emptied, a
    // key stays empty: a third token cannot make it valid again.
    if (!added && at->second && fold_key(*at->second) != fold_key(entry.real)) at->second = std::nullopt;
  }
  return index;
}

std::string_view group(std::string_view text, const MatchData& data, std::size_t g) {
  const std::size_t start = Regex::group_start(data, g);
  return start == Regex::npos ? std::string_view() : text.substr(start, Regex::group_end(data, g) - start);
}

constexpr std::string_view kRightQuote = "\xE2\x80\x99";  // ’

// The suffix after a restored token: emphasis closed first ("**[KİŞİ_1]**'nın"), then an
// apostrophe and letters. Sets `between` to what precedes the letters.
std::string_view suffix_after(std::string_view text, std::size_t at, std::string_view& between) {
  // Skips at most two emphasis marks. When no suffix is found the result is empty and `between` is
  // left as it was.
  std::size_t pos = at;
  while (pos < text.size() && pos - at < 2 && (text[pos] == '*' || text[pos] == '_')) ++pos;
  std::size_t quote = 0;
  if (pos < text.size() && text[pos] == '\'') quote = 1;
  else if (text.substr(pos).starts_with(kRightQuote)) quote = kRightQuote.size();
  if (quote == 0) return {};
  const std::size_t letters = pos + quote;
  std::size_t end = letters;
  while (end < text.size()) {
    const utf8::Char c = utf8::decode(text, end);
    // Digits count as alphanumeric, so they are excluded here: an apostrophe followed by "2024"
    // yields no suffix.
    if (!is_alphanumeric(c.code) || (c.code >= '0' && c.code <= '9')) break;
    end += c.length;
  }
  if (end == letters) return {};
  between = text.substr(at, letters - at);
  return text.substr(letters, end - letters);
}

}  // namespace

Restored restore(std::string_view text, const MappingTable& table) {
  Restored out;
  out.text.reserve(text.size());
  const auto index = index_of(table);
  MatchData data;
  std::size_t last = 0;
  std::size_t from = 0;
  while (from < text.size() && variant_pattern().find(text, from, data)) {
    const std::size_t start = Regex::group_start(data, 0);
    const std::size_t end = Regex::group_end(data, 0);
    // Moves on before any check, so every `continue` below still makes progress.
    from = end;
    const bool bracketed = Regex::group_start(data, 1) != Regex::npos;
    const std::string_view label = group(text, data, bracketed ? 1 : 3);
    const std::string_view number = group(text, data, bracketed ? 2 : 4);
    // A label of no known kind is ordinary text and is not counted as unknown.
    if (!known_labels().contains(ascii_fold(label))) continue;
    // The issued form first: it names its value whatever other tokens look like it.
    std::optional<std::string_view> real = table.real_for_token(text.substr(start, end - start));
    if (!real) {
      const auto found = index.find(variant_key(label, number));
      if (found != index.end()) real = found->second;
    }
    if (!real) {
      // Reached both for a key missing from the index and for an ambiguous one, whose stored value
      // is empty.
      ++out.unknown;
      continue;
    }
    out.text.append(text.substr(last, start - last));
    out.text.append(*real);
    last = end;
    std::string_view between;
    const std::string_view suffix = suffix_after(text, end, between);
    if (!suffix.empty()) {
      out.text.append(between);
      out.text.append(reinflect(*real, suffix));
      // For "**[KİŞİ_1]**'nın", `between` is "**'" (3 bytes) and the suffix 4 bytes, as "ı" takes
      // two, so both cursors land 7 bytes past the bracket. Without a suffix, the marks and
      // apostrophe stay in the uncopied text.
      last = from = end + between.size() + suffix.size();
    }
  }
  out.text.append(text.substr(last));
  return out;
}

}  // namespace orvane
