/*
 * Prints a not-ready notice to stderr and returns 1.
 */
#include <cstdio>

#include "app/entry_points.h"

namespace orvane {

int run_serve(int, char**) {
  std::fputs("orvane serve: henüz hazır değil\n", stderr);
  return 1;
}

}  // namespace orvane
