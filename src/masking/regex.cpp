#include "masking/regex.h"

#include <vector>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <unicode/uchar.h>

#include "masking/turkish.h"

namespace orvane {

namespace {

constexpr std::string_view kWordClass = R"([\p{L}\p{M}\p{Nd}\p{Pc}])";
// The White_Space property, as ranges usable inside a bracket class.
constexpr std::string_view kSpaceRanges =
    R"(\x{9}-\x{D}\x{20}\x{85}\x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000})";

std::string word_boundary() {
  const std::string w(kWordClass);
  return "(?:(?<=" + w + ")(?!" + w + ")|(?<!" + w + ")(?=" + w + "))";
}

// A word character in the sense of \b: letter, mark, decimal digit, connector punctuation.
bool is_word_char(char32_t code) {
  if (code == utf8::kInvalid) return false;
  switch (u_charType(static_cast<UChar32>(code))) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_CONNECTOR_PUNCTUATION:
      return true;
    default:
      return false;
  }
}

bool is_word_property(std::string_view name) {
  for (std::string_view p : {"L", "Lu", "Ll", "Lt", "Lm", "Lo", "M", "Mn", "Mc", "Me", "Nd", "Pc"}) {
    if (name == p) return true;
  }
  return false;
}

constexpr std::string_view kMeta = "\\^$.|?*+()[]{}";

// Reads `\p{Name}` at `pos` (which holds the backslash); the name, or empty.
std::string_view property_at(std::string_view pattern, std::size_t pos, std::size_t& end) {
  if (pattern.substr(pos, 3) != "\\p{") return {};
  const std::size_t close = pattern.find('}', pos);
  if (close == std::string_view::npos) return {};
  end = close + 1;
  return pattern.substr(pos + 3, close - pos - 3);
}

// True when every member of the bracket class starting at `pos` is a word character;
// `end` is set just past the class.
bool class_is_word(std::string_view pattern, std::size_t pos, std::size_t& end) {
  std::size_t i = pos + 1;
  if (i < pattern.size() && pattern[i] == '^') return false;
  bool all_word = true;
  bool first = true;
  while (i < pattern.size() && (pattern[i] != ']' || first)) {
    first = false;
    if (pattern[i] == '\\') {
      std::size_t after = 0;
      const std::string_view name = property_at(pattern, i, after);
      if (name.empty()) {
        all_word = false;  // an escaped punctuation or class shorthand
        i += 2;
      } else {
        all_word = all_word && is_word_property(name);
        i = after;
      }
      continue;
    }
    const utf8::Char low = utf8::decode(pattern, i);
    i += low.length;
    char32_t high = low.code;
    if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
      const utf8::Char h = utf8::decode(pattern, i + 1);
      high = h.code;
      i += 1 + h.length;
    }
    if (low.code == utf8::kInvalid || high == utf8::kInvalid || high < low.code ||
        high - low.code > 0x1000) {
      all_word = false;
      continue;
    }
    for (char32_t c = low.code; c <= high && all_word; ++c) all_word = is_word_char(c);
  }
  if (i >= pattern.size()) return false;
  end = i + 1;
  return all_word;
}

// True when a quantifier at `pos` allows zero repetitions.
bool may_repeat_zero(std::string_view pattern, std::size_t pos) {
  if (pos >= pattern.size()) return false;
  const char c = pattern[pos];
  return c == '?' || c == '*' || pattern.substr(pos, 2) == "{0" || pattern.substr(pos, 2) == "{,";
}

// True when whatever matches at `pos` must begin with a word character: a literal word
// character, a class or property of word characters, or a non-capturing group whose every
// alternative begins so, none of them optional.
bool starts_with_word(std::string_view pattern, std::size_t pos) {
  if (pos >= pattern.size()) return false;
  std::size_t end = pos;
  bool word = false;
  const char c = pattern[pos];
  if (c == '[') {
    word = class_is_word(pattern, pos, end);
  } else if (c == '\\') {
    const std::string_view name = property_at(pattern, pos, end);
    word = !name.empty() && is_word_property(name);
  } else if (c == '(') {
    if (pattern.substr(pos, 3) != "(?:") return false;
    // Split the group's top-level alternatives and test each.
    std::vector<std::size_t> starts{pos + 3};
    int depth = 0;
    bool in_class = false;
    std::size_t i = pos + 3;
    for (; i < pattern.size(); ++i) {
      const char ch = pattern[i];
      if (ch == '\\') {
        ++i;
      } else if (in_class) {
        in_class = ch != ']';
      } else if (ch == '[') {
        in_class = true;
        if (i + 1 < pattern.size() && pattern[i + 1] == ']') ++i;
      } else if (ch == '(') {
        ++depth;
      } else if (ch == ')') {
        if (depth == 0) break;
        --depth;
      } else if (ch == '|' && depth == 0) {
        starts.push_back(i + 1);
      }
    }
    if (i >= pattern.size()) return false;
    end = i + 1;
    word = true;
    for (std::size_t s : starts) word = word && starts_with_word(pattern, s);
  } else if (kMeta.find(c) == std::string_view::npos) {
    const utf8::Char ch = utf8::decode(pattern, pos);
    word = is_word_char(ch.code);
    end = pos + ch.length;
  }
  return word && !may_repeat_zero(pattern, end);
}

}  // namespace

std::string rewrite_pattern(std::string_view pattern, bool simplify_boundaries) {
  std::string out;
  out.reserve(pattern.size() * 2);
  bool in_class = false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '\\' && i + 1 < pattern.size()) {
      const char next = pattern[++i];
      if (next == 's') {
        if (in_class) {
          out += kSpaceRanges;
        } else {
          out += "[";
          out += kSpaceRanges;
          out += "]";
        }
      } else if (next == 'b' && !in_class) {
        // Before something that must begin with a word character, a boundary only says
        // that no word character precedes. Saying just that keeps PCRE2's start-of-match
        // optimisation, which a general boundary assertion disables.
        if (simplify_boundaries && starts_with_word(pattern, i + 1)) {
          out += "(?<!";
          out += kWordClass;
          out += ")";
        } else {
          out += word_boundary();
        }
      } else {
        out.push_back(c);
        out.push_back(next);
      }
      continue;
    }
    if (in_class) {
      if (c == ']') in_class = false;
      out.push_back(c);
      continue;
    }
    if (c == '[') {
      in_class = true;
      out.push_back(c);
      // A `]` right after `[` or `[^` is a literal member.
      if (i + 1 < pattern.size() && pattern[i + 1] == '^') out.push_back(pattern[++i]);
      if (i + 1 < pattern.size() && pattern[i + 1] == ']') out.push_back(pattern[++i]);
      continue;
    }
    if (c == '$') {
      out += "\\z";
      continue;
    }
    out.push_back(c);
  }
  return out;
}

MatchData::MatchData() : data_(pcre2_match_data_create(8, nullptr)) {}
MatchData::~MatchData() { pcre2_match_data_free(data_); }

Regex::Regex(std::string_view pattern, bool anchored, bool simplify_boundaries) {
  const std::string rewritten = rewrite_pattern(pattern, simplify_boundaries);
  std::uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
  if (anchored) options |= PCRE2_ANCHORED;
  int error = 0;
  PCRE2_SIZE error_offset = 0;
  code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(rewritten.data()), rewritten.size(), options,
                        &error, &error_offset, nullptr);
  if (code_ != nullptr) pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
}

Regex::~Regex() { pcre2_code_free(code_); }

bool Regex::find(std::string_view text, std::size_t from, MatchData& data) const {
  if (code_ == nullptr || from > text.size()) return false;
  const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from,
                             0, data.get(), nullptr);
  return rc > 0;
}

std::size_t Regex::group_start(const MatchData& data, std::size_t group) {
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
  const std::size_t value = ovector[2 * group];
  return value;
}

std::size_t Regex::group_end(const MatchData& data, std::size_t group) {
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
  return ovector[2 * group + 1];
}

std::size_t Regex::next_after(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return text.size() + 1;
  return pos + utf8::decode(text, pos).length;
}

}  // namespace orvane
