// Whole-file writes that are never seen half-done.
//
// Every file the program writes whole (the key file, backups, a restored vault, a new
// vault, a new program version) goes through here: the bytes go to a new file with a
// random name beside the target (opened O_EXCL|O_NOFOLLOW, so no one can plant a link or
// a file there first), are synced, and the file then takes the target's name in one
// rename, after which the directory is synced so the rename survives a power cut. A
// reader sees the old file or the new one, never a mix; a crash leaves at most a
// temporary file, whose name `is_leftover_name` recognises so start-up can remove it.
//
// Files are private (0600) unless the caller asks otherwise, whatever the umask.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string_view>

#include "core/app_error.h"

namespace orvane::files {

inline constexpr mode_t kPrivateFile = 0600;
inline constexpr mode_t kPrivateDirectory = 0700;

// Whether the final rename may replace a file already at the target.
enum class Replace { Allowed, Never };

struct WriteOptions {
  mode_t mode = kPrivateFile;
  Replace replace = Replace::Allowed;
};

// A new, empty file with a random name in the target's directory. Released without
// `commit`, it is removed. Not copyable; movable.
class TempFile {
 public:
  static Result<TempFile> beside(const std::filesystem::path& target, mode_t mode = kPrivateFile);

  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&&) = delete;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  const std::filesystem::path& path() const { return path_; }
  // The open descriptor (write only); -1 after `close`.
  int fd() const { return fd_; }
  Status write(std::string_view bytes);
  // Closes the descriptor, e.g. before another library opens the file by name.
  Status close();
  // Flushes the file's contents to the disk (reopening it by name when closed).
  Status sync();
  // Syncs, closes and renames the file onto `target`, then syncs the directory. With
  // Replace::Never a file already at `target` stays, the call fails (Io) and sets
  // `*exists`.
  Status commit(const std::filesystem::path& target, Replace replace = Replace::Allowed,
                bool* exists = nullptr);

 private:
  TempFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::filesystem::path path_;
  int fd_ = -1;
  bool committed_ = false;
};

// Writes `bytes` as the whole content of `path`.
Status write_atomically(const std::filesystem::path& path, std::string_view bytes, WriteOptions options = {});
// Writes the content that `fill` produces into the open descriptor.
Status write_atomically(const std::filesystem::path& path, const std::function<Status(TempFile&)>& fill,
                        WriteOptions options = {});
// Appends the whole content of `source` to `file`.
Status copy_into(const std::filesystem::path& source, TempFile& file);
// Copies `source` to `destination` (private mode, whatever the source's own mode).
// With Replace::Never an existing destination gives `*exists` = true and an Io error.
Status copy_atomically(const std::filesystem::path& source, const std::filesystem::path& destination,
                       WriteOptions options = {}, bool* exists = nullptr);

// Makes a rename or a new file in `directory` durable.
Status sync_directory(const std::filesystem::path& directory);

// True for the names TempFile gives (".<name>.<random>.tmp").
bool is_leftover_name(std::string_view file_name);

}  // namespace orvane::files
