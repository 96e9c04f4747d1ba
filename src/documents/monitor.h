// Monitor: how far an extraction has come and whether it should stop.
//
// The extracting thread sets the number of pages once it knows it and counts each finished
// page; any other thread may read both and ask for cancellation. Extraction checks the
// request between pages and, during OCR, inside the recogniser. A listener, when set before
// the extraction starts, hears every change of the page counts on the extracting thread
// (the extraction process reports them to the program through it).
#pragma once

#include <atomic>
#include <functional>

namespace orvane::documents {

class Monitor {
 public:
  using Listener = std::function<void(int pages, int done)>;

  // Hears, on the extracting thread, that a page is about to be read: from its text layer,
  // or from its picture by OCR (which may take far longer).
  using PageListener = std::function<void(bool picture)>;

  void set_listener(Listener listener) { listener_ = std::move(listener); }
  void set_page_listener(PageListener listener) { page_listener_ = std::move(listener); }

  void page_started(bool picture) {
    if (page_listener_) page_listener_(picture);
  }

  void set_pages(int pages) {
    pages_.store(pages, std::memory_order_relaxed);
    tell();
  }
  void page_done() {
    done_.fetch_add(1, std::memory_order_relaxed);
    tell();
  }
  // Both counts at once, as reported from elsewhere.
  void set_progress(int pages, int done) {
    pages_.store(pages, std::memory_order_relaxed);
    done_.store(done, std::memory_order_relaxed);
  }
  void cancel() { cancelled_.store(true, std::memory_order_relaxed); }

  int pages() const { return pages_.load(std::memory_order_relaxed); }
  int done() const { return done_.load(std::memory_order_relaxed); }
  bool cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

 private:
  void tell() {
    if (listener_) listener_(pages(), done());
  }
  std::atomic<int> pages_{0};
  std::atomic<int> done_{0};
  std::atomic<bool> cancelled_{false};
  Listener listener_;
  PageListener page_listener_;
};

}  // namespace orvane::documents
