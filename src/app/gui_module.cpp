#include "app/gui_module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

// The module's bytes, placed in the executable by gui_blob.S.
extern "C" const unsigned char orvane_gui_blob[];
extern "C" const unsigned char orvane_gui_blob_end[];

namespace orvane {

namespace {

int fail(const std::string& why) {
  std::fprintf(stderr, "orvane: pencere modülü yüklenemedi: %s\n", why.c_str());
  return 1;
}

}  // namespace

int run_gui_module(int argc, char** argv) {
  // An anonymous file holds the module, sealed so that nothing can change it between
  // writing and loading.
  int fd = memfd_create("orvane-gui", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return fail(std::strerror(errno));
  const unsigned char* bytes = orvane_gui_blob;
  auto left = static_cast<std::size_t>(orvane_gui_blob_end - orvane_gui_blob);
  while (left > 0) {
    ssize_t n = write(fd, bytes, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int code = errno;
      close(fd);
      return fail(std::strerror(code));
    }
    bytes += n;
    left -= static_cast<std::size_t>(n);
  }
  if (fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
    int code = errno;
    close(fd);
    return fail(std::strerror(code));
  }
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  close(fd);
  if (module == nullptr) return fail(dlerror());
  auto entry = reinterpret_cast<GuiEntry>(dlsym(module, std::string(kGuiEntry).c_str()));
  if (entry == nullptr) return fail(dlerror());
  // The module stays loaded until the process ends: the window's threads and GLib types
  // live in it.
  return entry(argc, argv);
}

}  // namespace orvane
