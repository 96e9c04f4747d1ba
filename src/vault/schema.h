// The vault's schema and its migration. Version 1 creates the seven schema objects;
// version 2 adds `messages.sent_content`; version 3 gives files their bytes and their
// message, and makes them go with their conversation. The version is SQLite's user_version.
#pragma once

#include <cstdint>

#include "core/app_error.h"

struct sqlite3;

namespace orvane {

// Brings the schema to version 3 or leaves a higher version alone. The first failing step
// ends the migration with its error; version 3 is applied in one transaction.
Status migrate(sqlite3* db);

// SQLite's user_version of the main database.
Result<std::int64_t> read_user_version(sqlite3* db);

}  // namespace orvane
