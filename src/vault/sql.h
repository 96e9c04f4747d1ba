// A thin layer over the SQLite C interface for the vault's own statements: a prepared
// statement that finalizes itself, a transaction that rolls back unless committed, and
// the one rule that turns SQLite's errors into AppError values (a Turkish sentence for
// the user; the engine's own text goes to the diagnostic log only).
#pragma once

#include <sqlcipher/sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/app_error.h"
#include "core/secret.h"

namespace orvane::sql {

// How long a statement waits for another connection's write lock before it answers
// "busy".
inline constexpr int kBusyTimeoutMs = 5000;

// The error of result code `code` (extended codes included) as an AppError; `engine_text`
// is logged.
AppError error_from_code(int code, std::string_view engine_text);
// The connection's last error as an AppError.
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
  // Runs to completion (for statements that return no rows; these are the writes).
  Status run();
  // Clears the bindings' results so the statement can run again.
  void reset();

  std::string text(int column) const;
  // A text column that is a secret: copied only into storage that is wiped.
  SecretString secret_text(int column) const;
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

// One write transaction (BEGIN IMMEDIATE: the write lock is taken at the start, so a
// busy vault is noticed before anything is done). Released without `commit`, it rolls
// back: an operation that answers an error has stored nothing. Begun inside another
// transaction (an operation that groups several record writes), it is a savepoint of that
// one: committing keeps its writes for the outer transaction to commit, and releasing it
// uncommitted undoes only its own writes.
class Transaction {
 public:
  static Result<Transaction> begin(sqlite3* db);
  Transaction(Transaction&& other) noexcept
      : db_(std::exchange(other.db_, nullptr)), nested_(other.nested_) {}
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();
  Status commit();

 private:
  Transaction(sqlite3* db, bool nested) : db_(db), nested_(nested) {}
  sqlite3* db_;
  bool nested_;
};

// Runs `body` inside one transaction and commits when it succeeds.
template <class Body>
auto in_transaction(sqlite3* db, Body&& body) -> decltype(body()) {
  auto transaction = Transaction::begin(db);
  if (!transaction) return fail(transaction.error());
  auto result = std::forward<Body>(body)();
  if (!result) return result;
  if (auto committed = transaction->commit(); !committed) return fail(committed.error());
  return result;
}

// A seam for fault-injection tests: asked before every statement that writes and before
// every commit. Answering a SQLite result code makes that step fail with it as if the
// engine had; the hook may also end the process there. No hook is installed outside
// tests.
class FaultHook {
 public:
  virtual ~FaultHook() = default;
  // `step` is the statement's text, or "COMMIT".
  virtual std::optional<int> before_write(std::string_view step) = 0;
};
// Installs `hook` for the whole process (null removes it).
void set_fault_hook(FaultHook* hook);

}  // namespace orvane::sql
