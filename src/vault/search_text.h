// The text side of searching the vault: a fold under which "isik" finds "Işık", and the
// short excerpt shown around a hit.
//
// The fold lowers the Turkish way (`append_folded`: I to ı, İ to i), then drops the marks
// that Turkish users often leave out when typing: ı and î to i, ş to s, ç to c, ğ to g,
// ö to o, ü and û to u, â to a, and any combining mark (U+0300 to U+036F) of a text typed
// in decomposed form. A run of white space folds to one space, and white space at either
// end of a needle is dropped, so line breaks in a message never hide a phrase.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The folded form of a text.
std::string search_fold(std::string_view text);

// A half-open byte range of a text as written.
struct TextRange {
  std::size_t start;
  std::size_t end;
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

// The first place where `text` holds the folded needle (a `search_fold` result, not empty),
// as a range of `text` covering whole characters; none when it does not.
std::optional<TextRange> find_folded(std::string_view text, std::string_view folded_needle);

// A few words around a hit, white space runs shown as one space; `before` starts and
// `after` ends with "…" where the text goes on.
struct Snippet {
  std::string before;
  std::string match;
  std::string after;
  friend bool operator==(const Snippet&, const Snippet&) = default;
};

// Characters of context kept before and after the hit (cut back to a word's start or end).
inline constexpr std::size_t kSnippetBefore = 40;
inline constexpr std::size_t kSnippetAfter = 80;

Snippet make_snippet(std::string_view text, TextRange hit);

}  // namespace orvane
