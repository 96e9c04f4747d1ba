/*
 * Works out the data directory's path without creating it. An explicit override wins and the
 * environment is then not consulted.
 */
#include "app/config/data_dir.h"

#include <cstdlib>

#include "app/config/identity.h"

namespace orvane::config {

std::expected<std::filesystem::path, std::string> default_data_dir() {
  std::filesystem::path base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // An XDG variable holding a relative path is invalid and is ignored.
  if (xdg != nullptr && *xdg != '\0' && std::filesystem::path(xdg).is_absolute()) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset, since joining onto it would give a relative path.
    if (home == nullptr || *home == '\0') {
      return std::unexpected("ne XDG_DATA_HOME ne de HOME tanımlı");
    }
    base = std::filesystem::path(home) / ".local" / "share";
  }
  return base / std::string(kApplicationId);
}

std::expected<std::filesystem::path, std::string> resolve_data_dir(
    const std::optional<std::filesystem::path>& override_dir) {
  // A relative override is resolved against the current directory now, so a later change of
  // directory does not move it.
  if (override_dir) return std::filesystem::absolute(*override_dir);
  return default_data_dir();
}

}  // namespace orvane::config
