#include "vault/read_cache.h"

#include <sqlite3.h>

#include "vault/sql.h"

namespace orvane {

FileStateProbe::FileStateProbe(sqlite3* db) : db_(db) {}

FileStateProbe::~FileStateProbe() = default;

Result<FileState> FileStateProbe::now() {
  if (!query_) {
    auto prepared = std::make_unique<sql::Statement>(db_, "PRAGMA data_version");
    if (prepared->error()) return fail(*prepared->error());
    query_ = std::move(prepared);
  }
  auto row = query_->step();
  // Reset at once: a statement left stepped keeps its read transaction open.
  const std::int64_t version = row && *row ? query_->integer(0) : 0;
  query_->reset();
  if (!row) return fail(row.error());
  return FileState{version, sqlite3_total_changes64(db_), sqlite3_get_autocommit(db_) == 0};
}

}  // namespace orvane
