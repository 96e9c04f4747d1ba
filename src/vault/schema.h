// The vault's schema and its migration. Version 1 creates the seven schema objects;
// version 2 adds `messages.sent_content`. The version is SQLite's user_version.
#pragma once

#include <cstdint>

#include "core/app_error.h"

struct sqlite3;

namespace orvane {

// Brings the schema to version 2 or leaves a higher version alone. The steps run without
// a transaction; the first failing step ends the migration with its error.
Status migrate(sqlite3* db);

// SQLite's user_version of the main database.
Result<std::int64_t> read_user_version(sqlite3* db);

}  // namespace orvane
