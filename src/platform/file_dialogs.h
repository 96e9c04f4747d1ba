// FileDialogs: the open and save panels the program shows for backups and restores.
//
// A request names the panel's title, one named file-name extension filter and, for a
// save panel, the proposed file name. The answer is the chosen path, or none when the
// user cancelled (a choice that is not a local file path also counts as cancelled).
// It is delivered exactly once, always later than the call that showed the panel, on
// the thread that runs the program's event loop; the caller never blocks while the
// panel is open.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

struct FileDialogRequest {
  std::string title;
  std::string filter_name;        // e.g. "Orvane kasa yedeği"
  std::string filter_extension;   // without the dot, e.g. "orvanekasa"
  std::string proposed_name;      // save panels only; empty for open panels
  std::vector<std::string> more_extensions;  // further extensions of the same filter
};

using PathAnswer = std::function<void(std::optional<std::filesystem::path>)>;

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  virtual void pick_save_path(const FileDialogRequest& request, PathAnswer answer) = 0;
  virtual void pick_open_path(const FileDialogRequest& request, PathAnswer answer) = 0;
};

}  // namespace orvane
