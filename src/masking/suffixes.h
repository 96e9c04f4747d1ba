// Suffixes after a restored value. A model writes the suffixes of a token as it reads the
// token ("[KİŞİ_1]'nın", read "kişi bir"); the restored text needs them as the value is
// read ("Çelik'in"). A suffix chain is spelled again from how the value ends when read
// aloud: its last vowel sets the vowel harmony, a final vowel calls for the buffer
// consonants (n, y, s), a final voiceless consonant turns d into t and c into ç. Numbers
// are read as spoken ("146" ends in "altı"), letters with no vowel by their names.
//
// Contract: pure, never fails; a suffix that is not a run of letters comes back as it was.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

// How a value ends when read aloud.
struct SpokenEnding {
  char32_t last_vowel = U'e';    // lower case, one of a e ı i o ö u ü
  bool vowel_final = true;       // ends in a vowel
  bool voiceless_final = false;  // ends in one of f s t k ç ş h p
  friend bool operator==(const SpokenEnding&, const SpokenEnding&) = default;
};

SpokenEnding spoken_ending(std::string_view value);

// The suffix chain (the letters written after the apostrophe) spelled for the value; its
// case (all capitals or not) is kept.
std::string reinflect(std::string_view value, std::string_view suffix);

}  // namespace orvane
