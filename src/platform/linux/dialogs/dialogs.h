// The Linux file dialogs.
//
// - GtkFileDialogs: the desktop's own panels through GtkFileChooserNative, which goes
//   through the desktop portal when there is one. Needs an initialised GTK.
// - ScriptedFileDialogs: for automation; every panel takes the next line of a text file
//   instead of asking anyone: a path, or an empty line for cancel. The file is read
//   again for every panel, so a driver may append lines while the program runs; a panel
//   that finds no line for it counts as cancelled.
//
// Both answer from the GLib main loop of the calling thread's default context.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/file_dialogs.h"

namespace orvane::dialogs {

// Runs `work` once from the default GLib main context, after the current callback.
void post_to_loop(std::function<void()> work);

class GtkFileDialogs final : public FileDialogs {
 public:
  // Initialises GTK; false when there is no display to show panels on.
  static bool available();

  void pick_save_path(const FileDialogRequest& request, PathAnswer answer) override;
  void pick_open_path(const FileDialogRequest& request, PathAnswer answer) override;
};

class ScriptedFileDialogs final : public FileDialogs {
 public:
  explicit ScriptedFileDialogs(std::filesystem::path answers_file);

  void pick_save_path(const FileDialogRequest& request, PathAnswer answer) override;
  void pick_open_path(const FileDialogRequest& request, PathAnswer answer) override;

  // How many panels have been answered so far.
  std::size_t used() const { return next_; }

 private:
  void answer_next(PathAnswer answer);

  std::filesystem::path answers_file_;
  std::size_t next_ = 0;
};

// Panels where none can be shown (no display, no answers file): every panel counts as
// cancelled, and a note says why on standard error.
class NoFileDialogs final : public FileDialogs {
 public:
  void pick_save_path(const FileDialogRequest& request, PathAnswer answer) override;
  void pick_open_path(const FileDialogRequest& request, PathAnswer answer) override;
};

// The dialogs for this process: scripted when an answers file is given, otherwise the
// native panels when a display can be opened, otherwise none.
std::unique_ptr<FileDialogs> make_file_dialogs(
    const std::optional<std::filesystem::path>& answers_file);

}  // namespace orvane::dialogs
