#include "app/large_heap_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace orvane {
namespace {

struct Mapping {
  std::string name;
  std::string flags;  // the kernel's VmFlags, e.g. "rd wr mr mw me ac hg"
};

// The mapping of this process that holds `address`, from /proc/self/smaps (unused where
// the test below is skipped).
[[maybe_unused]] Mapping mapping_of(const void* address) {
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  Mapping found;
  while (std::getline(smaps, line)) {
    std::uintptr_t from = 0;
    std::uintptr_t to = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> from >> dash >> to && dash == '-') {
      inside = from <= at && at < to;
      if (inside) {
        const std::size_t slash = line.find_first_of("[/");
        found.name = slash == std::string::npos ? "" : line.substr(slash);
      }
    } else if (inside && line.starts_with("VmFlags:")) {
      found.flags = line.substr(8);
      return found;
    }
  }
  return found;
}

// Each test runs in a process of its own (ctest runs them one by one), so the process-wide
// allocator settings touch no other test.
TEST(LargeHeapPages, LargeBlocksComeFromAHeapMarkedForLargePages) {
#if defined(__SANITIZE_ADDRESS__) || !defined(__linux__) || !defined(__GLIBC__)
  GTEST_SKIP() << "glibc's allocator on Linux only";
#else
  if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled")) {
    GTEST_SKIP() << "the kernel has no large pages for the heap";
  }
  use_large_heap_pages(std::size_t{1} << 20);
  // Large blocks as the masker takes them (the input, the output, the word array). Without
  // the set-up each would be a mapping of its own, unmarked. (Small blocks may reuse memory
  // freed before the set-up.)
  for (const std::size_t size : {std::size_t{256} << 10, std::size_t{1} << 20, std::size_t{8} << 20}) {
    std::vector<std::uint32_t> block(size / sizeof(std::uint32_t));
    std::iota(block.begin(), block.end(), 0u);
    const Mapping mapping = mapping_of(block.data());
    EXPECT_EQ(mapping.name, "[heap]") << size;
    EXPECT_NE((" " + mapping.flags + " ").find(" hg "), std::string::npos) << size << ": " << mapping.flags;
    EXPECT_EQ(block.back(), block.size() - 1);
  }
#endif
}

TEST(LargeHeapPages, MemoryBeyondTheHeapSetAsideComesAsUsual) {
  use_large_heap_pages(0);  // an input of unknown size: the least heap, 32 MiB
  // Blocks worth three times that, and one too large for the heap at all.
  std::vector<std::vector<char>> blocks;
  for (int i = 0; i < 96; ++i) blocks.emplace_back(std::size_t{1} << 20, static_cast<char>(i));
  blocks.emplace_back(std::size_t{64} << 20, 'x');
  for (int i = 0; i < 96; ++i) EXPECT_EQ(blocks[static_cast<std::size_t>(i)].back(), static_cast<char>(i));
  EXPECT_EQ(blocks.back().back(), 'x');
}

}  // namespace
}  // namespace orvane
