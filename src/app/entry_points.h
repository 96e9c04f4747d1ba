// The program's ways in. `main` picks one by its first argument.
#pragma once

namespace orvane {

// `orvane [--data-dir DIR]`: the desktop window.
int run_window(int argc, char** argv);
// `orvane serve [--data-dir DIR] [--port N] [--dialog-answers FILE]`: the page and the
// command bridge over loopback HTTP.
int run_serve(int argc, char** argv);
// `orvane mask [...]`: the masking engine for scripts, with no vault.
int run_mask_cli(int argc, char** argv);

}  // namespace orvane
