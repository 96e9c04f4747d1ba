// The vault's schema and its migration. Version 1 creates the seven schema objects;
// version 2 adds `messages.sent_content`; version 3 gives files their bytes and their
// message, and makes them go with their conversation; version 4 keeps each message's
// delivery and the request that stored it. The version is SQLite's user_version.
#pragma once

#include <cstdint>

#include "core/app_error.h"

struct sqlite3;

namespace orvane {

// Brings the schema to the newest version or leaves a higher version alone, in one
// transaction: on failure the file is as it was. A version-1 file that already has version
// 2's column (left by an interrupted upgrade of an older build) is finished, not failed.
Status migrate(sqlite3* db);

// SQLite's user_version of the main database.
Result<std::int64_t> read_user_version(sqlite3* db);

}  // namespace orvane
