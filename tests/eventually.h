// Waiting on a condition that another process brings about (a window appearing, a log
// line): polls until it holds or a generous limit passes. The limit only stops a hung
// program; nothing here measures speed.
#pragma once

#include <chrono>
#include <thread>

namespace orvane::testing_support {

template <class Condition>
bool eventually(Condition condition, std::chrono::seconds limit = std::chrono::seconds(90)) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return condition();
}

}  // namespace orvane::testing_support
