// The command-line masker is a short process whose memory is nearly all new to it: masking
// 1 MiB touches about 15 MB of heap once. Each first touch of a 4 KiB page is a fault, and
// on a virtual machine a fault costs several microseconds (on this project's build
// machines 10–20 µs): left alone, faults were a third of the command's time. Backing the
// heap with 2 MiB pages makes them a few dozen.
#pragma once

#include <cstddef>

namespace orvane {

// Grows the heap once by enough for a job of about `job_bytes` (the input's size) and asks
// the kernel to back it with large pages; allocations up to 32 MiB then come from that
// heap, and freed memory stays in the process for reuse instead of going back to the
// kernel. Only for short processes. Where the system offers no large pages, or the heap
// cannot grow by that much, nothing changes.
void use_large_heap_pages(std::size_t job_bytes);

}  // namespace orvane
