#include "masking/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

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

}  // namespace

std::string rewrite_pattern(std::string_view pattern) {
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
        out += word_boundary();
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

Regex::Regex(std::string_view pattern, bool anchored) {
  const std::string rewritten = rewrite_pattern(pattern);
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
