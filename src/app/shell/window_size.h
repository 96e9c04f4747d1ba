// The window's size: its minimum, its first size on a screen, and the size and maximised
// state the user left it in, kept per user in the data directory (`window.ini`) and
// taken again at the next start.
#pragma once

#include <filesystem>
#include <optional>

namespace orvane::shell {

struct WindowSize {
  int width = 0;
  int height = 0;
  bool maximized = false;
};

// The page lays out down to this size (the header bar included).
inline constexpr int kMinWidth = 900;
inline constexpr int kMinHeight = 600;

// The first size on a screen whose work area is `area_width` x `area_height`: the
// smaller of 1440 x 900 and 90 % of the work area, never below the minimum.
WindowSize first_size(int area_width, int area_height);
// A remembered size brought within the minimum and the work area.
WindowSize fitted(WindowSize remembered, int area_width, int area_height);

// The remembered size, or none (no file, or one that cannot be read).
std::optional<WindowSize> load_window_size(const std::filesystem::path& file);
// Failures go to the log: a size is not worth an error on screen.
void save_window_size(const std::filesystem::path& file, const WindowSize& size);

}  // namespace orvane::shell
