// The entry of the program's graphical module: the desktop window, and `orvane serve`
// (which shares the window's native file panels). The small `orvane` executable loads
// this module only for these two ways in, so the command line never maps GTK or WebKit.
#include <string_view>

#include "app/entry_points.h"

extern "C" __attribute__((visibility("default"))) int orvane_gui_main(int argc, char** argv) {
  // Subcommands get their own arguments, starting with their name.
  if (argc > 1 && std::string_view(argv[1]) == "serve") return orvane::run_serve(argc - 1, argv + 1);
  return orvane::run_window(argc, argv);
}
