// The entry of the program's extraction module: the hidden `extract-worker` sub-command,
// the confined process the program starts for each imported file (documents/sandbox.h).
// The small `orvane` executable loads this module only for it, so that process maps the
// document libraries and no GUI library.
#include "documents/sandbox.h"

extern "C" __attribute__((visibility("default"))) int orvane_extract_main(int argc, char** argv) {
  return orvane::documents::run_extraction_worker(argc, argv);
}
