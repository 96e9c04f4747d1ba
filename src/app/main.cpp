// `orvane`: the command-line ways in run here with the masking engine alone; the window
// and `orvane serve` are in the graphical module, loaded only for them, and the reading of
// an imported file in the extraction module.
#include <cstdio>
#include <string_view>

#include "app/config/identity.h"
#include "app/entry_points.h"
#include "app/gui_module.h"
#include "app/wipe_on_free.h"

int main(int argc, char** argv) {
  std::string_view first = argc > 1 ? argv[1] : "";
  if (first == "--version" || first == "-V") {
    std::printf("%.*s %.*s\n", static_cast<int>(orvane::config::kProductName.size()),
                orvane::config::kProductName.data(),
                static_cast<int>(orvane::config::kVersion.size()), orvane::config::kVersion.data());
    return 0;
  }
  // Subcommands get their own arguments, starting with their name.
  if (first == "mask") return orvane::run_mask_cli(argc - 1, argv + 1);
  // Hidden: the confined process the program starts itself for each imported file.
  if (first == "extract-worker") return orvane::run_extract_module(argc - 1, argv + 1);
  // The window and `orvane serve` take the master password and the recovery phrase.
  orvane::wipe_freed_memory();
  return orvane::run_gui_module(argc, argv);
}
