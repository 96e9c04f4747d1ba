// Checks shared by the fuzz targets. A failed check aborts, which libFuzzer reports with
// the input that caused it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "masking/detect.h"
#include "masking/turkish.h"

namespace orvane::fuzz {

inline void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

// Final candidates: non-empty, inside the text, on character boundaries, sorted by start
// and never overlapping; only enabled kinds; confidences from the known set.
inline void check_candidates(std::string_view text, const std::vector<Candidate>& spans,
                             const KindSet& enabled) {
  std::size_t previous_end = 0;
  for (const Candidate& c : spans) {
    check(c.start < c.end, "span is empty");
    check(c.end <= text.size(), "span ends beyond the text");
    check(utf8::is_char_boundary(text, c.start), "span starts inside a character");
    check(utf8::is_char_boundary(text, c.end), "span ends inside a character");
    check(c.start >= previous_end, "spans overlap or are out of order");
    check(enabled.contains(c.kind), "span of a disabled kind");
    check(c.confidence >= 30 && c.confidence <= 100, "confidence out of range");
    previous_end = c.end;
  }
}

// The first byte picks the enabled kinds; the rest is the text, then dictionary values,
// separated by NUL bytes; each value's kind comes from its length.
struct FuzzInput {
  KindSet enabled;
  std::string_view text;
  std::vector<DictEntry> dictionary;
};

inline FuzzInput split_input(const std::uint8_t* data, std::size_t size) {
  FuzzInput input;
  if (size == 0) return input;
  for (std::size_t k = 0; k < kAllEntityKinds.size(); ++k) {
    if ((data[0] >> k) & 1u) input.enabled.insert(kAllEntityKinds[k]);
  }
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::size_t nul = rest.find('\0');
  input.text = rest.substr(0, nul);
  while (nul != std::string_view::npos && input.dictionary.size() < 64) {
    rest.remove_prefix(nul + 1);
    nul = rest.find('\0');
    const std::string_view value = rest.substr(0, nul);
    input.dictionary.push_back({std::string(value), kAllEntityKinds[value.size() % 7]});
  }
  return input;
}

}  // namespace orvane::fuzz
