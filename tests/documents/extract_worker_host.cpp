// The extraction helper for the test suites: the same worker the program runs under its
// hidden `extract-worker` sub-command, in an executable of its own, so that the suites do
// not need the window's module. fixtures.cpp points ORVANE_EXTRACT_HELPER at it.
#include <string_view>

#include "documents/sandbox.h"

int main(int argc, char** argv) {
  if (argc < 2 || std::string_view(argv[1]) != orvane::documents::kExtractWorkerCommand) return 2;
  return orvane::documents::run_extraction_worker(argc - 1, argv + 1);
}
