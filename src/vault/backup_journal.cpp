/*
 * Keeps a single note holding the destination path as plain text, and uses it to find the copies
 * an interrupted backup left. `started` cleans up after the previous note before overwriting it,
 * as the old path would otherwise be lost.
 */
#include "vault/backup_journal.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "core/atomic_file.h"
#include "core/diagnostics.h"

namespace orvane::backup_journal {

namespace {

namespace fs = std::filesystem;

// ".<destination name>.<random>.tmp", with or without SQLite's journal suffixes.
bool is_copy_of(std::string_view name, const std::string& destination_name) {
  // At most one suffix is cut, so ".a.db.x1.tmp-wal" is judged as ".a.db.x1.tmp".
  for (std::string_view suffix : {"-journal", "-wal", "-shm"}) {
    if (name.ends_with(suffix)) {
      name.remove_suffix(suffix.size());
      break;
    }
  }
  const std::string prefix = "." + destination_name + ".";
  // The size test demands a random part: for "a.db", ".a.db..tmp" has just 6 + 4 characters and is
  // refused.
  return name.starts_with(prefix) && files::is_leftover_name(name) &&
         name.size() > prefix.size() + std::string_view(".tmp").size();
}

}  // namespace

Status started(const fs::path& data_dir, const fs::path& destination) {
  remove_leftovers(data_dir);
  return files::write_atomically(data_dir / kJournalFile, destination.string());
}

void ended(const fs::path& data_dir) {
  std::error_code ec;
  fs::remove(data_dir / kJournalFile, ec);
}

void remove_leftovers(const fs::path& data_dir) {
  const fs::path journal = data_dir / kJournalFile;
  std::error_code ec;
  if (!fs::exists(journal, ec)) return;
  std::ifstream in(journal, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const fs::path destination(text.str());
  // An unreadable or empty note gives an empty path, which stops here, so no folder is scanned.
  if (destination.is_absolute() && destination.has_filename()) {
    const std::string destination_name = destination.filename().string();
    for (const fs::directory_entry& entry : fs::directory_iterator(destination.parent_path(), ec)) {
      std::error_code entry_ec;
      // `is_regular_file` follows links, hence the separate symlink test.
      if (!entry.is_regular_file(entry_ec) || entry.is_symlink(entry_ec)) continue;
      if (!is_copy_of(entry.path().filename().string(), destination_name)) continue;
      if (!fs::remove(entry.path(), entry_ec) || entry_ec) {
        diagnostics::warn("yarım kalmış yedeğin geçici dosyası silinemedi: " + entry.path().string());
      }
    }
  }
  // The note goes even if a deletion failed, so that file is not tried again.
  ended(data_dir);
}

}  // namespace orvane::backup_journal
