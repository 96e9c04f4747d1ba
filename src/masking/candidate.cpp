#include "masking/candidate.h"

#include <algorithm>
#include <cstdint>

namespace orvane {

namespace {

// One bit per byte position of the text.
class PositionBits {
 public:
  explicit PositionBits(std::size_t size) : words_(size / 64 + 1, 0) {}

  bool test(std::size_t at) const { return (words_[at / 64] >> (at % 64)) & 1U; }
  // Whether any position in [from, to) is set.
  bool any(std::size_t from, std::size_t to) const {
    while (from < to) {
      const std::size_t bit = from % 64;
      const std::size_t n = std::min<std::size_t>(64 - bit, to - from);
      if (words_[from / 64] & (mask(n) << bit)) return true;
      from += n;
    }
    return false;
  }
  void set(std::size_t from, std::size_t to) {
    while (from < to) {
      const std::size_t bit = from % 64;
      const std::size_t n = std::min<std::size_t>(64 - bit, to - from);
      words_[from / 64] |= mask(n) << bit;
      from += n;
    }
  }

 private:
  static std::uint64_t mask(std::size_t n) { return n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1; }
  std::vector<std::uint64_t> words_;
};

}  // namespace

std::vector<Candidate> resolve_overlaps(std::vector<Candidate> candidates) {
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) {
                     if (a.confidence != b.confidence) return a.confidence > b.confidence;
                     const std::size_t la = a.end - a.start;
                     const std::size_t lb = b.end - b.start;
                     if (la != lb) return la > lb;
                     return a.start < b.start;
                   });
  // Kept spans never overlap one another, so a candidate is kept when none of the
  // positions it covers is covered by a kept span. The positions are a bit map over the
  // text rather than a tree of the kept spans: a check costs the candidate's length, and
  // nothing is allocated per span. An empty candidate is a point: it is refused inside a
  // kept span or where another one begins, and it refuses a later span that covers it.
  std::size_t size = 0;
  for (const Candidate& c : candidates) size = std::max(size, c.end);
  PositionBits covered(size);
  PositionBits points(size);
  std::vector<const Candidate*> kept;
  for (const Candidate& c : candidates) {
    if (c.start >= c.end) {
      if (c.start > c.end || covered.test(c.start) || points.test(c.start)) continue;
      points.set(c.start, c.start + 1);
    } else {
      if (covered.any(c.start, c.end) || points.any(c.start, c.end)) continue;
      covered.set(c.start, c.end);
    }
    kept.push_back(&c);
  }
  std::ranges::sort(kept, [](const Candidate* a, const Candidate* b) { return a->start < b->start; });
  std::vector<Candidate> result;
  result.reserve(kept.size());
  for (const Candidate* c : kept) result.push_back(*c);
  return result;
}

}  // namespace orvane
