// The files the page build wrote to ui/dist, as the program must serve them: each under
// its path from the page's root ("/index.html", "/assets/…"), byte for byte. Hidden files
// are not part of the page.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace orvane::testing_support {

// Path → bytes; empty when the page has not been built.
inline std::map<std::string, std::string> built_page_files() {
  namespace fs = std::filesystem;
  const fs::path dist = fs::path(ORVANE_SOURCE_DIR) / "ui" / "dist";
  std::map<std::string, std::string> files;
  if (!fs::is_directory(dist)) return files;
  for (const auto& item : fs::recursive_directory_iterator(dist)) {
    if (!item.is_regular_file()) continue;
    const std::string path = "/" + fs::relative(item.path(), dist).generic_string();
    if (path.find("/.") != std::string::npos) continue;
    std::ifstream in(item.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[path] = bytes.str();
  }
  return files;
}

}  // namespace orvane::testing_support
