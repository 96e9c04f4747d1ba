// Where the program keeps the vault: the per-user data directory named after the
// application identifier, `$XDG_DATA_HOME/<id>` (default `~/.local/share/<id>`), unless
// `--data-dir DIR` names another.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace orvane::config {

// The default directory, or why it cannot be found (neither XDG_DATA_HOME nor HOME set).
std::expected<std::filesystem::path, std::string> default_data_dir();

// `override` when given, else the default.
std::expected<std::filesystem::path, std::string> resolve_data_dir(
    const std::optional<std::filesystem::path>& override_dir);

}  // namespace orvane::config
