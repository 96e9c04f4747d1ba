// glibc lets a program replace its allocator's entry points (the executable's `free`
// comes before libc's for every library, including modules loaded later) and exports
// its own as __libc_*. Only `free` and `realloc` are replaced here, and both still end in
// glibc's allocator, so every block keeps one owner.
#include "app/wipe_on_free.h"

#include <malloc.h>
#include <string.h>

#include <atomic>
#include <cstddef>

namespace {

std::atomic<bool> wiping{false};

}  // namespace

namespace orvane {

void wipe_freed_memory() { wiping.store(true, std::memory_order_relaxed); }

}  // namespace orvane

#if defined(__SANITIZE_ADDRESS__)

// AddressSanitizer replaces the allocator itself; its free-fill clears each freed block
// (all of it but the sanitizer's own header words at its start) before quarantine.
extern "C" const char* __asan_default_options() {
  return "max_free_fill_size=2147483647:free_fill_byte=0";
}

#else

extern "C" {

void __libc_free(void* block) noexcept;
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_realloc(void* block, std::size_t size) noexcept;

void free(void* block) noexcept {
  if (block != nullptr && wiping.load(std::memory_order_relaxed)) {
    explicit_bzero(block, malloc_usable_size(block));
  }
  __libc_free(block);
}

// glibc's realloc lets the old block go (or the part cut off) without clearing it, so
// the block is cleared here: a shrink clears the tail first; a growth always moves,
// copying into a new block and clearing the old one through `free`.
void* realloc(void* block, std::size_t size) noexcept {
  if (block == nullptr || !wiping.load(std::memory_order_relaxed)) return __libc_realloc(block, size);
  if (size == 0) {
    free(block);
    return nullptr;
  }
  const std::size_t usable = malloc_usable_size(block);
  if (size <= usable) {
    explicit_bzero(static_cast<char*>(block) + size, usable - size);
    return __libc_realloc(block, size);
  }
  void* moved = __libc_malloc(size);
  if (moved == nullptr) return nullptr;
  memcpy(moved, block, usable);
  free(block);
  return moved;
}

}  // extern "C"

#endif
