/*
 * Parses the window's command line and hands the arguments and options to the shell, whose result
 * is returned. An unknown option or an empty data directory returns 2 before the shell is built.
 */
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/entry_points.h"
#include "app/shell/shell.h"

namespace orvane {

int run_window(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  shell::Options options;
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // A trailing `--data-dir` with no value fails this test and is reported as an unknown option.
    if (arg == "--data-dir" && i + 1 < args.size()) {
      options.data_dir = args[++i];
    } else if (arg.starts_with("--data-dir=")) {
      options.data_dir = std::string(arg.substr(std::string_view("--data-dir=").size()));
    } else {
      std::fprintf(stderr, "orvane: bilinmeyen seçenek: %s\nkullanım: orvane [--data-dir KLASÖR]\n",
                   args[i].c_str());
      return 2;
    }
  }
  if (options.data_dir && options.data_dir->empty()) {
    std::fputs("orvane: --data-dir boş olamaz\n", stderr);
    return 2;
  }
  shell::Shell shell(std::move(args), std::move(options));
  return shell.run();
}

}  // namespace orvane
