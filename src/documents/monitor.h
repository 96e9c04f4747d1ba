// Monitor: how far an extraction has come and whether it should stop.
//
// The extracting thread sets the number of pages once it knows it and counts each finished
// page; any other thread may read both and ask for cancellation. Extraction checks the
// request between pages and, during OCR, inside the recogniser.
#pragma once

#include <atomic>

namespace orvane::documents {

class Monitor {
 public:
  void set_pages(int pages) { pages_.store(pages, std::memory_order_relaxed); }
  void page_done() { done_.fetch_add(1, std::memory_order_relaxed); }
  void cancel() { cancelled_.store(true, std::memory_order_relaxed); }

  int pages() const { return pages_.load(std::memory_order_relaxed); }
  int done() const { return done_.load(std::memory_order_relaxed); }
  bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

 private:
  std::atomic<int> pages_{0};
  std::atomic<int> done_{0};
  std::atomic<bool> cancelled_{false};
};

}  // namespace orvane::documents
