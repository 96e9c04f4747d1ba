#include "vault/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include "core/atomic_file.h"
#include "core/diagnostics.h"
#include "vault/backup_journal.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

AppError in_use(const fs::path& directory) {
  return AppError::other("Bu veri klasörünü başka bir Orvane penceresi ya da `orvane serve` kullanıyor (" +
                         directory.string() + "). Önce onu kapatın ya da başka bir veri klasörü seçin.");
}

// Waits a little between two tries of the lock (only while a restarting window lets go).
void pause_briefly() {
  const timespec step{0, 50'000'000};
  nanosleep(&step, nullptr);
}

// Private modes and no leftovers: run only while holding the lock.
void tidy(const fs::path& directory) {
  if (::chmod(directory.c_str(), files::kPrivateDirectory) != 0) {
    diagnostics::warn("veri klasörünün izinleri daraltılamadı: " + directory.string());
  }
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory, ec)) {
    std::error_code entry_ec;
    if (!entry.is_regular_file(entry_ec) || entry.is_symlink(entry_ec)) continue;
    const std::string name = entry.path().filename().string();
    if (is_data_dir_leftover(name)) {
      fs::remove(entry.path(), entry_ec);
      continue;
    }
    const auto permissions = entry.status(entry_ec).permissions();
    if (!entry_ec && (permissions & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none) {
      ::chmod(entry.path().c_str(), files::kPrivateFile);
    }
  }
}

}  // namespace

bool is_data_dir_leftover(std::string_view name) {
  // A new or restored vault is built under a temporary name beside vault.db; SQLite's
  // journal files of such a file carry its name with a suffix.
  for (std::string_view suffix : {"-journal", "-wal", "-shm"}) {
    if (name.ends_with(suffix)) {
      name.remove_suffix(suffix.size());
      break;
    }
  }
  return files::is_leftover_name(name) || name.starts_with("vault.db.restore-") ||
         (name.ends_with(".tmp") && name.size() > 4);
}

Result<DataDirClaim> DataDirClaim::claim(const fs::path& directory, std::chrono::milliseconds wait) {
  const fs::path lock_path = directory / kDataDirLockFile;
  const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, files::kPrivateFile);
  if (fd < 0) return fail(AppError::from_errno(errno));
  DataDirClaim claim(fd);
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return fail(AppError::from_errno(errno));
    if (std::chrono::steady_clock::now() >= deadline) return fail(in_use(directory));
    pause_briefly();
  }
  tidy(directory);
  backup_journal::remove_leftovers(directory);
  return claim;
}

DataDirClaim::DataDirClaim(DataDirClaim&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

DataDirClaim::~DataDirClaim() {
  if (fd_ >= 0) ::close(fd_);
}

Result<void> hold_data_dir(const fs::path& directory, std::chrono::milliseconds wait) {
  auto claim = DataDirClaim::claim(directory, wait);
  if (!claim) return fail(claim.error());
  // Held until the process ends: the kernel releases the lock then.
  static std::optional<DataDirClaim> held;
  held.emplace(std::move(*claim));
  return {};
}

}  // namespace orvane
