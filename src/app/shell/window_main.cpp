/*
 * Prints a not-ready notice to stderr and returns 1, whatever the arguments.
 */
#include <cstdio>

#include "app/entry_points.h"

namespace orvane {

int run_window(int, char**) {
  std::fputs("orvane: pencere henüz hazır değil\n", stderr);
  return 1;
}

}  // namespace orvane
