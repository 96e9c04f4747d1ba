// A directory that refuses new files, for root too: immutable (root cannot create, rename
// or remove anything there either) and read-only for everyone else. Unlocked again when
// the guard goes.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>

namespace orvane::testing_support {

struct LockedDirectory {
  static bool set_immutable(const std::filesystem::path& dir, bool on) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return done;
  }
  // Whether the directory now refuses writes.
  static bool lock(const std::filesystem::path& dir) {
    std::filesystem::permissions(dir, std::filesystem::perms(0555));
    if (geteuid() == 0) set_immutable(dir, true);
    return access(dir.c_str(), W_OK) != 0;
  }
  static void unlock(const std::filesystem::path& dir) {
    if (geteuid() == 0) set_immutable(dir, false);
    std::filesystem::permissions(dir, std::filesystem::perms(0755));
  }
};

}  // namespace orvane::testing_support
