// Turkish text primitives: case folding, comparison keys, digit extraction and the
// checksum validators of the three Turkish identifiers.
//
// Contract: every function is pure and reentrant and never fails. Invalid input yields
// false, none or an empty result. Text is UTF-8; a byte that does not start a well-formed
// UTF-8 sequence is treated as a character of its own that is neither whitespace nor
// alphanumeric and that folds to itself, so no byte sequence can make these functions
// crash or read out of bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/utf8.h"

namespace orvane {

// Turkish-aware lowercase: `I` to `ı`, `İ` to `i`, every other character its default
// (context-free, single code point) Unicode lowercase mapping.
std::string tr_lower(std::string_view text);

// `ascii_skeleton` of `tr_lower`: a text as typed in lower case without Turkish letters
// ("KİŞİ", "Kişi" and "KISI" all give "kisi").
std::string ascii_fold(std::string_view text);

// The comparison key of a value: `tr_lower`, split at whitespace, empty pieces dropped,
// joined with single spaces. Whitespace only gives the empty key.
std::string fold_key(std::string_view text);

// A folded text as it is typed without Turkish letters: ç, ğ, ı, ö, ş, ü and the
// circumflexed â, î, û become c, g, i, o, s, u, a, i, u; every other byte stays. One
// character gives one character, so the n-th character of the result stands for the n-th
// of the input.
std::string ascii_skeleton(std::string_view folded);

// The values of the text's characters when every one is an ASCII digit; none otherwise.
// The empty text gives an empty list.
std::optional<std::vector<std::uint32_t>> digits(std::string_view text);

// T.C. kimlik numarası: 11 digits, the first not 0, two check digits.
bool is_valid_tckn(std::string_view text);
// Vergi kimlik numarası: 10 digits, the last a check digit.
bool is_valid_vkn(std::string_view text);
// Turkish IBAN (whitespace anywhere ignored): "TR", 26 ASCII letters or digits, MOD 97-10.
bool is_valid_tr_iban(std::string_view text);
// An IBAN of any country, as written in capitals with single spaces between groups or
// none: two letters, two check digits, 15 to 34 characters in all, MOD 97-10.
bool is_valid_iban(std::string_view text);

// Unicode character data as folding and the whole-word test use it.
bool is_white_space(char32_t code);    // the White_Space property
bool is_alphanumeric(char32_t code);   // Alphabetic, or general category Nd, Nl, No
// Appends the Turkish fold of one decoded character (the bytes as written when invalid).
void append_folded(std::string& out, std::string_view text, utf8::Char c, std::size_t pos);

}  // namespace orvane
