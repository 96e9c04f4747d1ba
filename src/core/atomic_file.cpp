/*
 * Builds a file under a temporary name and gives it the target's name only when its content is
 * complete and synced. The write and copy helpers share one path: `TempFile::beside` creates the
 * file, the content is written, and `commit` syncs, closes, renames and syncs the directory. An
 * early return at any step before the rename leaves the removal to the TempFile destructor, so the
 * helpers need no cleanup of their own.
 */
#include "core/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

namespace orvane::files {
namespace {

constexpr std::string_view kTempSuffix = ".tmp";
constexpr std::size_t kRandomChars = 12;

Status errno_failure(int code) { return fail(AppError::from_errno(code)); }

std::string random_letters() {
  std::array<unsigned char, kRandomChars> bytes{};
  std::size_t got = 0;
  // `getrandom` may be interrupted or return fewer bytes than asked, so the loop goes on from
  // `got`.
  while (got < bytes.size()) {
    const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  // 36 counts the letters and digits without the closing NUL; byte 38 gives index 2, 'c'.
  for (unsigned char b : bytes) out += kAlphabet[b % 36];
  return out;
}

// A bare name such as "vault" has an empty parent path, which cannot be opened as a directory.
std::filesystem::path parent_or_here(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

}  // namespace

// The file goes in the target's own directory because a rename cannot cross file systems. A name
// already taken leads to a new random one, up to eight tries; other open errors end the call at
// once.
Result<TempFile> TempFile::beside(const std::filesystem::path& target, mode_t mode) {
  const std::filesystem::path directory = parent_or_here(target);
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::filesystem::path path =
        directory / ("." + target.filename().string() + "." + random_letters() + std::string(kTempSuffix));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return fail(AppError::from_errno(errno));
    }
    // The umask may have taken bits away; a caller asking for 0600 gets exactly 0600.
    if (::fchmod(fd, mode) != 0) {
      // Saved first, since `close` and `unlink` may overwrite errno.
      const int code = errno;
      ::close(fd);
      ::unlink(path.c_str());
      return fail(AppError::from_errno(code));
    }
    return TempFile(std::move(path), fd);
  }
  return fail(AppError::from_errno(EEXIST));
}

TempFile::TempFile(TempFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), committed_(other.committed_) {
  other.fd_ = -1;
  other.committed_ = true;  // the moved-from object owns nothing to remove
}

// Removes the file by name unless it was committed or moved from. After a commit that name belongs
// to the target, so the unlink must not run.
TempFile::~TempFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !path_.empty()) ::unlink(path_.c_str());
}

// A single `write` may take only part of the bytes; `done` marks where the next one starts.
Status TempFile::write(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_failure(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

Status TempFile::close() {
  if (fd_ < 0) return {};
  const int rc = ::close(fd_);
  fd_ = -1;
  // Linux releases the descriptor even when `close` reports EINTR, so this is not a failure, and a
  // retry could close a descriptor reused elsewhere.
  if (rc != 0 && errno != EINTR) return errno_failure(errno);
  return {};
}

Status TempFile::sync() {
  if (fd_ >= 0) {
    if (::fsync(fd_) != 0) return errno_failure(errno);
    return {};
  }
  const int fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno_failure(errno);
  const int rc = ::fsync(fd);
  const int code = errno;
  ::close(fd);
  if (rc != 0) return errno_failure(code);
  return {};
}

Status TempFile::commit(const std::filesystem::path& target, Replace replace, bool* exists) {
  if (exists != nullptr) *exists = false;
  // The content must reach the disk before the rename; otherwise a power cut could leave the new
  // name on incomplete data.
  if (auto synced = sync(); !synced) return synced;
  if (auto closed = close(); !closed) return closed;
  // RENAME_NOREPLACE makes the existence check and the rename one step, so a file that appears
  // just before the call is not overwritten.
  const int rc = replace == Replace::Allowed
                     ? ::rename(path_.c_str(), target.c_str())
                     : ::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
  if (rc != 0) {
    const int code = errno;
    if (code == EEXIST && exists != nullptr) *exists = true;
    return errno_failure(code);
  }
  // Set before the directory sync: if that sync fails, the caller gets an error although the
  // target already has its new content.
  committed_ = true;
  return sync_directory(parent_or_here(target));
}

Status write_atomically(const std::filesystem::path& path, const std::function<Status(TempFile&)>& fill,
                        WriteOptions options) {
  auto file = TempFile::beside(path, options.mode);
  if (!file) return fail(file.error());
  if (auto filled = fill(*file); !filled) return filled;
  return file->commit(path, options.replace);
}

Status write_atomically(const std::filesystem::path& path, std::string_view bytes, WriteOptions options) {
  // The view is captured without a copy, which is enough because `fill` runs before this call
  // returns.
  return write_atomically(path, [bytes](TempFile& file) { return file.write(bytes); }, options);
}

Status copy_into(const std::filesystem::path& source, TempFile& file) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno_failure(errno);
  std::array<char, 64 * 1024> buffer{};
  Status result;
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = errno_failure(errno);
      break;
    }
    if (n == 0) break;
    result = file.write(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    // Leaves the loop rather than the function, so `in` is still closed below.
    if (!result) break;
  }
  ::close(in);
  return result;
}

Status copy_atomically(const std::filesystem::path& source, const std::filesystem::path& destination,
                       WriteOptions options, bool* exists) {
  // Cleared here as well as in `commit`, because creating or filling the file can fail before
  // `commit` is reached.
  if (exists != nullptr) *exists = false;
  auto file = TempFile::beside(destination, options.mode);
  if (!file) return fail(file.error());
  if (auto copied = copy_into(source, *file); !copied) return copied;
  return file->commit(destination, options.replace, exists);
}

Status sync_directory(const std::filesystem::path& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno_failure(errno);
  const int rc = ::fsync(fd);
  const int code = errno;
  ::close(fd);
  // Some file systems cannot sync a directory; the rename itself has happened.
  if (rc != 0 && code != EINVAL && code != ENOTSUP) return errno_failure(code);
  return {};
}

// Checks the shape only: ".a.tmp" matches, while ".tmp" is too short.
bool is_leftover_name(std::string_view name) {
  return name.size() > 1 + kTempSuffix.size() && name.front() == '.' && name.ends_with(kTempSuffix);
}

}  // namespace orvane::files
