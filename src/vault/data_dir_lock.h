// One process per data directory.
//
// Two processes on one vault (two `orvane serve`, or the window and `serve`) would both
// write it: calls fail with "busy" and, worse, each hands out tokens the other does not
// know. So a process claims the data directory before it serves any command: it takes an
// advisory lock on the file `orvane.lock` inside and holds it for its whole life (the
// kernel drops it when the process ends, however it ends).
//
// Claiming also puts the directory in order: it is made private (0700), the files in it
// are made private (0600) whatever an older build or the umask left, and leftovers of
// an interrupted create, restore or file write are removed (safe only now that no other
// process can be writing them), as are the hidden copies an interrupted backup left in
// the user's folder (vault/backup_journal.h).
#pragma once

#include <chrono>
#include <filesystem>

#include "core/app_error.h"

namespace orvane {

inline constexpr std::string_view kDataDirLockFile = "orvane.lock";

class DataDirClaim {
 public:
  // Claims `directory` (which exists). When another process holds it, waits up to `wait`
  // for it to go (a restarting window), then fails with a Turkish sentence naming the
  // directory.
  static Result<DataDirClaim> claim(const std::filesystem::path& directory,
                                    std::chrono::milliseconds wait = std::chrono::milliseconds(0));

  DataDirClaim(DataDirClaim&& other) noexcept;
  DataDirClaim& operator=(DataDirClaim&&) = delete;
  DataDirClaim(const DataDirClaim&) = delete;
  DataDirClaim& operator=(const DataDirClaim&) = delete;
  ~DataDirClaim();

 private:
  explicit DataDirClaim(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Claims `directory` for the rest of the process's life: the one call an entry point
// makes before it serves commands. (Spelled Result<void>: X11's headers, which the window
// includes, define `Status` as a macro.)
Result<void> hold_data_dir(const std::filesystem::path& directory,
                     std::chrono::milliseconds wait = std::chrono::milliseconds(0));

// True for the names an interrupted write leaves in the data directory.
bool is_data_dir_leftover(std::string_view file_name);

}  // namespace orvane
