// A compiled regular expression as detection and unmasking use it: UTF-8, Unicode
// properties, JIT-compiled once and shared read-only by all threads; every search brings
// its own match data.
//
// Three constructs are rewritten when a pattern is compiled so that they mean what the
// patterns are written against, not what PCRE2 makes of them:
//   \b  a boundary between a word character (letter, mark, decimal digit, connector
//       punctuation) and anything else; PCRE2's own also counts every number and only
//       the underscore among connectors;
//   \s  exactly the White_Space characters (PCRE2's also takes U+180E);
//   $   the very end of the text (PCRE2's also matches before a final line feed).
// Malformed UTF-8 in a subject is tolerated: it never matches anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

namespace orvane {

// The pattern with the three constructs above replaced by explicit classes and
// lookarounds. With `simplify_boundaries`, a \b before something that must begin with a
// word character becomes the equivalent "no word character before" (which keeps PCRE2's
// start-of-match optimisation); without, every \b gets the general form.
std::string rewrite_pattern(std::string_view pattern, bool simplify_boundaries = true);

class MatchData {
 public:
  MatchData();
  ~MatchData();
  MatchData(const MatchData&) = delete;
  MatchData& operator=(const MatchData&) = delete;
  pcre2_real_match_data_8* get() const { return data_; }

 private:
  pcre2_real_match_data_8* data_;
};

class Regex {
 public:
  // `anchored`: matches only at the position searched from.
  explicit Regex(std::string_view pattern, bool anchored = false, bool simplify_boundaries = true);
  ~Regex();
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  bool valid() const { return code_ != nullptr; }

  // The first match at or after `from`: true with the group's span in start/end.
  // Group 0 is the whole match; a group that took no part gives start == end == npos.
  bool find(std::string_view text, std::size_t from, MatchData& data) const;
  static std::size_t group_start(const MatchData& data, std::size_t group);
  static std::size_t group_end(const MatchData& data, std::size_t group);

  // Calls `f(data)` for every non-overlapping match, left to right.
  template <class F>
  void for_each(std::string_view text, MatchData& data, F&& f) const {
    std::size_t from = 0;
    while (from <= text.size() && find(text, from, data)) {
      const std::size_t start = group_start(data, 0);
      const std::size_t end = group_end(data, 0);
      f(data);
      from = end > start ? end : next_after(text, end);
    }
  }

  // True when the pattern matches somewhere in the text.
  bool matches(std::string_view text, MatchData& data) const { return find(text, 0, data); }

  static constexpr std::size_t npos = ~std::size_t{0};

 private:
  static std::size_t next_after(std::string_view text, std::size_t pos);
  pcre2_real_code_8* code_ = nullptr;
};

}  // namespace orvane
