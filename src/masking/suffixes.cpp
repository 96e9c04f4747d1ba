/*
 * Refits a Turkish suffix chain to the value it is attached to, so that "Ankara" with "in" gives
 * "nın". The suffix is lower-cased and any buffer consonant is taken off, while the value is
 * reduced to how its last word sounds: last vowel, vowel-final, voiceless-final. The chain is then
 * rebuilt in order: a new buffer if the value needs one, d/t and c/ç agreement, vowel harmony from
 * left to right, and capitals if the suffix had them. Text is handled as UTF-32, so one index is
 * one letter. Nothing is kept between calls.
 */
#include "masking/suffixes.h"

#include <array>

#include "core/utf8.h"
#include "masking/turkish.h"

namespace orvane {

namespace {

// The letter tests here know lower-case, uncircumflexed letters only, so input has to pass through
// decode_lower first.
bool is_vowel(char32_t c) {
  return c == U'a' || c == U'e' || c == U'ı' || c == U'i' || c == U'o' || c == U'ö' || c == U'u' || c == U'ü';
}
bool is_low_vowel(char32_t c) { return c == U'a' || c == U'e'; }                          // a/e suffixes
bool is_high_vowel(char32_t c) { return c == U'ı' || c == U'i' || c == U'u' || c == U'ü'; }  // ı/i/u/ü suffixes
bool is_back(char32_t v) { return v == U'a' || v == U'ı' || v == U'o' || v == U'u'; }
bool is_round(char32_t v) { return v == U'o' || v == U'ö' || v == U'u' || v == U'ü'; }
bool is_voiceless(char32_t c) {
  return c == U'f' || c == U's' || c == U't' || c == U'k' || c == U'ç' || c == U'ş' || c == U'h' || c == U'p';
}
bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Circumflexed vowels are read as the plain ones.
char32_t plain_vowel(char32_t c) {
  switch (c) {
    case U'â': return U'a';
    case U'î': return U'i';
    case U'û': return U'u';
    default: return c;
  }
}

std::u32string decode_lower(std::string_view text) {
  const std::string lower = tr_lower(text);
  std::u32string out;
  for (std::size_t pos = 0; pos < lower.size();) {
    const utf8::Char c = utf8::decode(lower, pos);
    out.push_back(plain_vowel(c.code));
    pos += c.length;
  }
  return out;
}

std::string encode(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) utf8::append(out, c);
  return out;
}

// The word must not be empty, because back() is read unchecked. The last vowel need not be the
// last letter: "beş" gives e with a voiceless final ş.
SpokenEnding ending_of_word(std::u32string_view word) {
  SpokenEnding ending;
  for (char32_t c : word) {
    if (is_vowel(c)) ending.last_vowel = c;
  }
  const char32_t last = word.back();
  ending.vowel_final = is_vowel(last);
  ending.voiceless_final = is_voiceless(last);
  return ending;
}

// The last word of a number read aloud: the last digit that is not 0 decides it.
std::u32string_view last_number_word(std::u32string_view digits) {
  static constexpr std::array<std::u32string_view, 10> kOnes = {U"sıfır", U"bir", U"iki", U"üç",   U"dört",
                                                                U"beş",   U"altı", U"yedi", U"sekiz", U"dokuz"};
  // Entry 0 only keeps digits and indices aligned; zeros are skipped before the lookup.
  static constexpr std::array<std::u32string_view, 10> kTens = {U"",      U"on",     U"yirmi",   U"otuz",   U"kırk",
                                                                U"elli",  U"altmış", U"yetmiş", U"seksen", U"doksan"};
  static constexpr std::array<std::u32string_view, 7> kScales = {U"bin",      U"milyon",    U"milyar",   U"trilyon",
                                                                 U"katrilyon", U"kentilyon", U"seksilyon"};
  std::size_t place = 0;  // counted from the right
  for (auto it = digits.rbegin(); it != digits.rend(); ++it, ++place) {
    const auto digit = static_cast<std::size_t>(*it - U'0');
    if (digit == 0) continue;
    if (place == 0) return kOnes[digit];
    if (place == 1) return kTens[digit];
    if (place == 2) return U"yüz";
    // Places 3 to 5 share "bin", 6 to 8 "milyon", and so on: 40000 has its 4 at place 4, 4 / 3 =
    // 1, index 0, "bin". The min holds longer numbers at the last entry.
    return kScales[std::min(place / 3, kScales.size()) - 1];
  }
  // Reached only when all digits are 0.
  return kOnes[0];
}

}  // namespace

SpokenEnding spoken_ending(std::string_view value) {
  const std::u32string text = decode_lower(value);
  // Trailing punctuation and spaces are not spoken, so "Ltd." is judged from its d.
  std::size_t end = text.size();
  while (end > 0 && !is_alphanumeric(text[end - 1])) --end;
  if (end == 0) return {};
  std::size_t start = end;
  if (is_digit(text[end - 1])) {
    while (start > 0 && is_digit(text[start - 1])) --start;
    // Only the unbroken digit run at the end counts: "Madde 15" is read from 15, whose last word
    // is "beş".
    return ending_of_word(last_number_word(std::u32string_view(text).substr(start, end - start)));
  }
  while (start > 0 && is_alphanumeric(text[start - 1]) && !is_digit(text[start - 1])) --start;
  const std::u32string_view word = std::u32string_view(text).substr(start, end - start);
  for (char32_t c : word) {
    if (is_vowel(c)) return ending_of_word(word);
  }
  // An abbreviation without vowels ("Şti", "TCK") is read by its letters' names: "şe", "ke".
  return {};
}

namespace {

// The buffer consonant the model put before the chain's first suffix, taken off.
enum class Buffer { None, N, Y, S };

bool starts_with(std::u32string_view text, std::size_t at, char32_t c) { return at < text.size() && text[at] == c; }
bool high_at(std::u32string_view text, std::size_t at) { return at < text.size() && is_high_vowel(text[at]); }
bool low_at(std::u32string_view text, std::size_t at) { return at < text.size() && is_low_vowel(text[at]); }

// A consonant-initial suffix that takes y after a vowel: the instrumental -lA (not the
// plural -lAr) and the copulas -DI, -sA, -mIş, -ken.
bool takes_y_after_vowel(std::u32string_view core) {
  // The vowel after the consonant separates look-alikes: "dı" takes y ("Ali'ydi"), while the
  // locative "da" does not ("Ali'de").
  if (core.empty()) return false;
  const char32_t c = core[0];
  if (c == U'l') return low_at(core, 1) && !starts_with(core, 2, U'r');
  if (c == U'd' || c == U't') return high_at(core, 1);
  if (c == U's') return low_at(core, 1);
  if (c == U'm') return high_at(core, 1) && starts_with(core, 2, U'ş');
  return core == U"ken";
}

// The genitive (-In), alone or before -ki: after a vowel it takes n ("Ayşe'nin").
bool is_genitive(std::u32string_view core) {
  // These two tests also guarantee at least two letters, which makes substr(2) valid.
  if (!high_at(core, 0) || !starts_with(core, 1, U'n')) return false;
  const std::u32string_view rest = core.substr(2);
  return rest.empty() || rest == U"ki";
}

// A buffer is recognised only with at least one letter after it, so the caller can strip it and
// still have a first letter. "nın" gives N, "yla" gives Y and "sının" gives S, but the conditional
// "sa" gives None because its s belongs to the suffix.
Buffer model_buffer(std::u32string_view s) {
  if (s.size() < 2) return Buffer::None;
  if (s[0] == U'y' && (is_vowel(s[1]) || takes_y_after_vowel(s.substr(1)))) return Buffer::Y;
  if (s[0] == U'n' && is_genitive(s.substr(1))) return Buffer::N;
  // The possessive -(s)I, alone or before the genitive: "-sı", "-sının".
  if (s[0] == U's' && high_at(s, 1) && (s.size() == 2 || starts_with(s, 2, U'n'))) return Buffer::S;
  return Buffer::None;
}

// Suffixes that keep their vowel whatever comes before: the relative -ki and -ken.
std::size_t fixed_tail(const std::u32string& chain) {
  const std::u32string_view view(chain);
  if (view.ends_with(U"ken")) return 3;
  // The size test protects the read of the third letter from the end. With it, "daki" and "nınki"
  // keep their final i after back vowels.
  if (view.size() > 2 && view.ends_with(U"ki")) {
    const char32_t before = view[view.size() - 3];
    if (before == U'n' || is_low_vowel(before)) return 2;
  }
  return 0;
}

// Each rewritten vowel governs the next, so the order matters: after u, "lerinin" becomes
// "larının", because the a in between ends the rounding. o and ö are left as they are but still
// steer what follows.
void harmonize(std::u32string& chain, char32_t last_vowel) {
  const std::size_t fixed_from = chain.size() - fixed_tail(chain);
  char32_t previous = last_vowel;
  for (std::size_t i = 0; i < fixed_from; ++i) {
    char32_t& c = chain[i];
    if (is_low_vowel(c)) {
      c = is_back(previous) ? U'a' : U'e';
    } else if (is_high_vowel(c)) {
      c = is_back(previous) ? (is_round(previous) ? U'u' : U'ı') : (is_round(previous) ? U'ü' : U'i');
    }
    if (is_vowel(c)) previous = c;
  }
}

std::string tr_upper_of(const std::u32string& text) {
  std::u32string upper;
  for (char32_t c : text) {
    // The dotted and dotless i must be caught before the ASCII branch, which would turn i into I.
    if (c == U'i') {
      upper.push_back(U'İ');
    } else if (c == U'ı') {
      upper.push_back(U'I');
    } else if (c < 0x80) {
      upper.push_back(c >= U'a' && c <= U'z' ? c - (U'a' - U'A') : c);
    } else {
      // ç ğ ö ş ü and the rest of Latin-1/Latin Extended-A: capital is one code point below.
      switch (c) {
        case U'ç': upper.push_back(U'Ç'); break;
        case U'ğ': upper.push_back(U'Ğ'); break;
        case U'ö': upper.push_back(U'Ö'); break;
        case U'ş': upper.push_back(U'Ş'); break;
        case U'ü': upper.push_back(U'Ü'); break;
        default: upper.push_back(c);
      }
    }
  }
  return encode(upper);
}

bool all_capitals(std::string_view text) {
  bool any = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const utf8::Char c = utf8::decode(text, pos);
    pos += c.length;
    std::string one;
    utf8::append(one, c.code);
    // A character that lower-casing leaves unchanged, such as a digit or a small letter, rules out
    // capitals. Empty text also gives false.
    if (tr_lower(one) == one) return false;
    any = true;
  }
  return any;
}

}  // namespace

std::string reinflect(std::string_view value, std::string_view suffix) {
  const std::u32string s = decode_lower(suffix);
  if (s.empty()) return std::string(suffix);
  for (char32_t c : s) {
    // A suffix with a digit, apostrophe or other sign is handed back with its original bytes.
    if (!is_alphanumeric(c) || is_digit(c)) return std::string(suffix);
  }
  const SpokenEnding ending = spoken_ending(value);
  const Buffer buffer = model_buffer(s);
  // The old buffer suited the sound the suffix was written for, so it is dropped and chosen again:
  // "nın" after "İzmir" becomes "in".
  std::u32string core = buffer == Buffer::None ? s : s.substr(1);

  std::u32string chain;
  if (is_vowel(core[0])) {
    if (ending.vowel_final) {
      if (buffer == Buffer::S) {
        chain.push_back(U's');
      } else {
        // A bare "ı" after a vowel is taken as the accusative and gets y, while "ın" is taken as
        // the genitive and gets n. A possessive is recognised only by the s it came with.
        chain.push_back(buffer == Buffer::N || (buffer == Buffer::None && is_genitive(core)) ? U'n' : U'y');
      }
    }
  } else {
    // Settled before the consonants, since d then follows y and stays voiced: "tı" after "Ayşe"
    // becomes "ydi". Without y, "da" after "5" ("beş") becomes "te".
    const bool y = ending.vowel_final && takes_y_after_vowel(core);
    if (y) chain.push_back(U'y');
    // d/t and c/ç agree with the sound before them.
    const bool voiceless = !y && ending.voiceless_final && !ending.vowel_final;
    if (core[0] == U'd' || core[0] == U't') core[0] = voiceless ? U't' : U'd';
    if (core[0] == U'c' || core[0] == U'ç') core[0] = voiceless ? U'ç' : U'c';
  }
  chain += core;
  harmonize(chain, ending.last_vowel);
  // Mixed case such as "Da" comes out in small letters.
  return all_capitals(suffix) ? tr_upper_of(chain) : encode(chain);
}

}  // namespace orvane
