#include "app/large_heap_pages.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace orvane {

#if defined(__linux__) && defined(__GLIBC__)

namespace {

constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
// Masking takes about 16 bytes of heap per input byte (words, candidates, the table, the
// output); the margin is address space only: nothing is touched until it is used.
constexpr std::size_t kHeapPerInputByte = 32;
constexpr std::size_t kLeastHeap = std::size_t{32} << 20;
constexpr std::size_t kMostHeap = std::size_t{1} << 30;
// glibc's largest threshold for serving a block from a mapping of its own.
constexpr int kLargestFromHeap = 32 << 20;
constexpr int kDefaultTopPad = 128 << 10;

std::uintptr_t align_up(std::uintptr_t at) { return (at + kLargePage - 1) & ~(kLargePage - 1); }

// The block that keeps the heap's small pages out of use; held, never freed.
void* small_page_stretch = nullptr;

}  // namespace

void use_large_heap_pages(std::size_t job_bytes) {
  const std::size_t heap =
      job_bytes >= kMostHeap / kHeapPerInputByte ? kMostHeap : std::max(kLeastHeap, job_bytes * kHeapPerInputByte);
  // Large blocks (the word array, the input, the output) from the heap rather than from
  // mappings of their own, and no trimming: memory one step frees serves the next.
  mallopt(M_MMAP_THRESHOLD, kLargestFromHeap);
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(kMostHeap));
  // The heap grows once by the whole amount: the kernel keeps the large-page wish per
  // mapping, and a later growth would be a mapping without it. A block larger than the
  // heap's free top makes it grow; it starts where that free top began.
  mallopt(M_TOP_PAD, static_cast<int>(heap));
  void* nudge = std::malloc(kLargePage);
  mallopt(M_TOP_PAD, kDefaultTopPad);
  if (nudge == nullptr) return;
  const auto at = reinterpret_cast<std::uintptr_t>(nudge);
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  // The allocator wrote its bookkeeping just past the nudge: that large page already has
  // small pages. Large pages start at the next boundary.
  const std::uintptr_t first = align_up(at + kLargePage + 64);
  if (end < first + kLargePage || madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE) != 0) {
    std::free(nudge);
    return;
  }
  // Blocks are carved upwards from the free top, so the nudge, grown in place up to that
  // boundary, keeps every later block in large pages; its own pages stay untouched. (A
  // block of n bytes spans n + 8 rounded up to 16, from 16 bytes before its address; the
  // next block's 16-byte header then ends at the boundary.)
  small_page_stretch = std::realloc(nudge, first - at - 8);
}

#else

void use_large_heap_pages(std::size_t) {}

#endif

}  // namespace orvane
