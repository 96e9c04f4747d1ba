#include "masking/candidate.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace orvane {

std::vector<Candidate> resolve_overlaps(std::vector<Candidate> candidates) {
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) {
                     if (a.confidence != b.confidence) return a.confidence > b.confidence;
                     const std::size_t la = a.end - a.start;
                     const std::size_t lb = b.end - b.start;
                     if (la != lb) return la > lb;
                     return a.start < b.start;
                   });
  // Kept spans never overlap one another, so ordered by start they are also ordered by
  // end, and only the neighbours of a new span can overlap it.
  std::map<std::size_t, const Candidate*> kept;
  for (const Candidate& c : candidates) {
    auto next = kept.lower_bound(c.start);
    if (next != kept.end() && next->second->start < c.end) continue;
    if (next != kept.begin() && std::prev(next)->second->end > c.start) continue;
    kept.emplace(c.start, &c);
  }
  std::vector<Candidate> result;
  result.reserve(kept.size());
  for (const auto& [start, c] : kept) result.push_back(*c);
  return result;
}

}  // namespace orvane
