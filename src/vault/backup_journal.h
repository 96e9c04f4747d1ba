// Where an unfinished backup left its temporary copy.
//
// A backup is written beside its destination, in the user's folder, under a hidden
// temporary name, and renamed only once it is whole. A process killed meanwhile leaves
// that copy behind, up to the vault's size. So before a backup starts, its destination
// is noted in the data directory (`backup.pending`), and the note goes when the backup
// ends either way. A note found later names a backup that never ended: the hidden copies
// beside its destination (the names TempFile gives for that destination, and SQLite's
// journal files of them) are removed, at the next start and before the next backup.
// Nothing else in the user's folder is touched.
#pragma once

#include <filesystem>

#include "core/app_error.h"

namespace orvane::backup_journal {

inline constexpr std::string_view kJournalFile = "backup.pending";

// Notes that a backup to `destination` starts.
Status started(const std::filesystem::path& data_dir, const std::filesystem::path& destination);
// The backup ended (written or failed): the note goes.
void ended(const std::filesystem::path& data_dir);
// Removes what a backup that never ended left beside its destination, and the note.
// Failures are logged: a leftover is tidiness, not safety.
void remove_leftovers(const std::filesystem::path& data_dir);

}  // namespace orvane::backup_journal
