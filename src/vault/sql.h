// A thin layer over the SQLite C interface for the vault's own statements: a prepared
// statement that finalizes itself, and the one rule that turns SQLite's errors into
// AppError values.
#pragma once

#include <sqlcipher/sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_error.h"

namespace orvane::sql {

// The connection's last error as an AppError (WrongKey or Database).
AppError last_error(sqlite3* db);
// Runs one or more statements separated by semicolons, stopping at the first failure.
Status exec(sqlite3* db, const char* statements);

class Statement {
 public:
  // Prepares `text` on `db`; check `error()` before use.
  Statement(sqlite3* db, std::string_view text);
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // The preparation error, if preparing failed.
  const std::optional<AppError>& error() const { return error_; }

  // Parameters are numbered from 1. Text is copied by SQLite.
  void bind(int index, std::string_view text);
  void bind(int index, std::optional<std::string_view> text);
  void bind_null(int index);
  void bind_integer(int index, std::int64_t value);
  // Bytes bound as a BLOB (copied by SQLite).
  void bind_blob(int index, std::string_view bytes);

  // The next row: true for a row, false when done, or the error.
  Result<bool> step();
  // Runs to completion (for statements that return no rows).
  Status run();
  // Clears the bindings' results so the statement can run again.
  void reset();

  std::string text(int column) const;
  std::optional<std::string> optional_text(int column) const;
  std::int64_t integer(int column) const;
  std::optional<std::int64_t> optional_integer(int column) const;
  // A BLOB column's bytes.
  std::string blob(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  std::optional<AppError> error_;
};

// Steps a query to its end, turning each row into a value with `read` (which returns an
// optional: none skips the row).
template <class T, class Read>
Result<std::vector<T>> collect(Statement& query, Read read) {
  if (query.error()) return fail(*query.error());
  std::vector<T> out;
  for (;;) {
    auto row = query.step();
    if (!row) return fail(row.error());
    if (!*row) return out;
    if (std::optional<T> value = read(query)) out.push_back(std::move(*value));
  }
}

// Rows changed by the last completed statement on the connection.
int changes(sqlite3* db);

}  // namespace orvane::sql
