#include <cstdio>

#include "app/entry_points.h"

namespace orvane {

int run_mask_cli(int, char**) {
  std::fputs("orvane mask: henüz hazır değil\n", stderr);
  return 2;
}

}  // namespace orvane
