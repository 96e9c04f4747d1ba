// The graphical module: the window and `orvane serve`, with everything they need (GTK,
// WebKitGTK, libsoup, the vault). It is built as a shared object and carried inside the
// `orvane` executable, so the program stays one file that an update replaces in one
// rename; only the ways in that need it load it, from an anonymous in-memory file.
#pragma once

#include <string_view>

namespace orvane {

// The module's one exported function, and its type.
inline constexpr std::string_view kGuiEntry = "orvane_gui_main";
using GuiEntry = int (*)(int argc, char** argv);

// Loads the carried module and runs its entry with the whole command line; the exit
// status, or 1 (after a message on standard error) when it cannot be loaded.
int run_gui_module(int argc, char** argv);

// The extraction module (`orvane extract-worker ...`), the same way: its entry gets the
// sub-command's own arguments, starting with its name.
inline constexpr std::string_view kExtractEntry = "orvane_extract_main";
int run_extract_module(int argc, char** argv);

}  // namespace orvane
