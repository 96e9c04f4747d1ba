#include "app/gui_module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

// The modules' bytes, placed in the executable by the generated <module>_blob.S files.
extern "C" const unsigned char orvane_gui_blob[];
extern "C" const unsigned char orvane_gui_blob_end[];
extern "C" const unsigned char orvane_extract_blob[];
extern "C" const unsigned char orvane_extract_blob_end[];

namespace orvane {

namespace {

struct Carried {
  const char* name;         // of the anonymous file
  const char* what;         // in the message when it cannot be loaded
  const unsigned char* begin;
  const unsigned char* end;
  std::string_view entry;
};

int run_carried(const Carried& module, int argc, char** argv) {
  auto fail = [&](const std::string& why) {
    std::fprintf(stderr, "orvane: %s yüklenemedi: %s\n", module.what, why.c_str());
    return 1;
  };
  // An anonymous file holds the module, sealed so that nothing can change it between
  // writing and loading.
  int fd = memfd_create(module.name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return fail(std::strerror(errno));
  const unsigned char* bytes = module.begin;
  auto left = static_cast<std::size_t>(module.end - module.begin);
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
  void* loaded = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  close(fd);
  if (loaded == nullptr) return fail(dlerror());
  auto entry = reinterpret_cast<GuiEntry>(dlsym(loaded, std::string(module.entry).c_str()));
  if (entry == nullptr) return fail(dlerror());
  // The module stays loaded until the process ends (the window's threads and GLib types
  // live in the graphical one).
  return entry(argc, argv);
}

}  // namespace

int run_gui_module(int argc, char** argv) {
  return run_carried({"orvane-gui", "pencere modülü", orvane_gui_blob, orvane_gui_blob_end, kGuiEntry}, argc, argv);
}

int run_extract_module(int argc, char** argv) {
  return run_carried({"orvane-extract", "belge okuma modülü", orvane_extract_blob, orvane_extract_blob_end,
                      kExtractEntry},
                     argc, argv);
}

}  // namespace orvane
