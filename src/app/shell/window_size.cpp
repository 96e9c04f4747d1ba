/*
 * Derives window sizes from a screen's work area and stores the last one through a GKeyFile.
 * Loading checks only that both numbers are positive, so a loaded size may exceed the present
 * screen or fall below the minimum until `fitted` brings it into range. Reader and writer must
 * agree on the group and key names.
 */
#include "app/shell/window_size.h"

#include <glib.h>

#include <algorithm>

#include "core/atomic_file.h"
#include "core/diagnostics.h"

namespace orvane::shell {

namespace {
constexpr int kFirstWidth = 1440;
constexpr int kFirstHeight = 900;
constexpr double kShareOfWorkArea = 0.9;
constexpr const char* kGroup = "pencere";
}  // namespace

// A 1280 x 800 area gives 1152 x 720; an 800 x 600 area gives 720 x 540, raised to 900 x 600.
WindowSize first_size(int area_width, int area_height) {
  const auto share = [](int extent) { return static_cast<int>(extent * kShareOfWorkArea); };
  return {std::max(kMinWidth, std::min(kFirstWidth, share(area_width))),
          std::max(kMinHeight, std::min(kFirstHeight, share(area_height))), false};
}

WindowSize fitted(WindowSize remembered, int area_width, int area_height) {
  // std::clamp needs a low bound no greater than the high one, so the upper bound is raised for
  // narrow areas: 800 wide yields 900.
  remembered.width = std::clamp(remembered.width, kMinWidth, std::max(kMinWidth, area_width));
  remembered.height = std::clamp(remembered.height, kMinHeight, std::max(kMinHeight, area_height));
  return remembered;
}

std::optional<WindowSize> load_window_size(const std::filesystem::path& file) {
  GKeyFile* keys = g_key_file_new();
  std::optional<WindowSize> size;
  if (g_key_file_load_from_file(keys, file.c_str(), G_KEY_FILE_NONE, nullptr)) {
    GError* error = nullptr;
    WindowSize read;
    read.width = g_key_file_get_integer(keys, kGroup, "genislik", &error);
    // GLib wants the error unset at each call, so reading stops at the first failure and no
    // partial size is returned.
    if (error == nullptr) read.height = g_key_file_get_integer(keys, kGroup, "yukseklik", &error);
    if (error == nullptr) read.maximized = g_key_file_get_boolean(keys, kGroup, "buyutulmus", &error);
    if (error == nullptr && read.width > 0 && read.height > 0) size = read;
    g_clear_error(&error);
  }
  g_key_file_free(keys);
  return size;
}

void save_window_size(const std::filesystem::path& file, const WindowSize& size) {
  GKeyFile* keys = g_key_file_new();
  g_key_file_set_integer(keys, kGroup, "genislik", size.width);
  g_key_file_set_integer(keys, kGroup, "yukseklik", size.height);
  g_key_file_set_boolean(keys, kGroup, "buyutulmus", size.maximized);
  gsize length = 0;
  gchar* text = g_key_file_to_data(keys, &length, nullptr);
  g_key_file_free(keys);
  if (auto written = files::write_atomically(file, std::string_view(text, length)); !written) {
    diagnostics::warn("pencere boyutu kaydedilemedi: " + written.error().display());
  }
  // The string view passed to the write only borrows `text`, so it is freed afterwards.
  g_free(text);
}

}  // namespace orvane::shell
