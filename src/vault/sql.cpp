/*
 * Each SQLite failure here ends up in `error_from_code`, which logs the engine's text and picks
 * the AppError the caller sees. A `Statement` is prepared in its constructor, bound, then stepped
 * row by row for reads or passed to `run` for writes; column values belong to the row last stepped
 * to. A `Transaction` holds the connection pointer as its sign of unfinished work: a successful
 * commit clears it, and the destructor undoes whatever is still marked. Writes through `run` and
 * outermost commits first ask the process-wide fault hook, so a test can make them fail before
 * SQLite is called.
 */
#include "vault/sql.h"

#include <atomic>
#include <string>

#include "core/diagnostics.h"

namespace orvane::sql {

namespace {

// Atomic because it is shared by the whole process. The hook is borrowed, not owned, so it must
// outlive its installation.
std::atomic<FaultHook*> g_fault_hook{nullptr};

// The code the fault hook wants this write step to fail with, if any.
std::optional<int> injected_fault(std::string_view step) {
  // Loaded once, so the null test and the call use the same pointer even if the hook is replaced
  // in between.
  FaultHook* hook = g_fault_hook.load();
  if (hook == nullptr) return std::nullopt;
  return hook->before_write(step);
}

}  // namespace

void set_fault_hook(FaultHook* hook) { g_fault_hook.store(hook); }

AppError error_from_code(int code, std::string_view engine_text) {
  using Fault = AppError::DatabaseFault;
  diagnostics::warn("kasa veritabanı: " + std::string(engine_text));
  // The low byte of an extended code is its primary code, so variants share a case:
  // SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xFF is 5, SQLITE_BUSY.
  switch (code & 0xFF) {
    case SQLITE_NOTADB:
      return AppError::wrong_key();
    case SQLITE_FULL:
      return AppError::database_fault(Fault::DiskFull);
    case SQLITE_READONLY:
      return AppError::database_fault(Fault::ReadOnly);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return AppError::database_fault(Fault::Busy);
    case SQLITE_CORRUPT:
      return AppError::database_fault(Fault::Corrupt);
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
      return AppError::database_fault(Fault::Disk);
    case SQLITE_CONSTRAINT:
      // Needs the full code, since the masked one is the same for every constraint. Other
      // constraint failures go on to the text check and end as Unexpected unless it matches.
      if (code == SQLITE_CONSTRAINT_FOREIGNKEY) return AppError::database_fault(Fault::MissingConversation);
      break;
    default:
      break;
  }
  // SQLCipher reports a key that does not open the file in these words, whatever code.
  if (engine_text.find("not a database") != std::string_view::npos ||
      engine_text.find("encrypted") != std::string_view::npos) {
    return AppError::wrong_key();
  }
  return AppError::database_fault(Fault::Unexpected);
}

AppError last_error(sqlite3* db) {
  // SQLite leaves a null handle when it cannot allocate the connection, so there is no handle to
  // ask for a message.
  if (db == nullptr) return error_from_code(SQLITE_NOMEM, "out of memory");
  const char* message = sqlite3_errmsg(db);
  return error_from_code(sqlite3_extended_errcode(db), message != nullptr ? message : "unknown error");
}

Status exec(sqlite3* db, const char* statements) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db, statements, nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    // Copied before the free on the next line, because SQLite allocated the message.
    const std::string text = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return fail(error_from_code(sqlite3_extended_errcode(db), text));
  }
  return {};
}

Result<Transaction> Transaction::begin(sqlite3* db) {
  // Autocommit is off exactly while a transaction is open, and SQLite refuses a BEGIN inside one.
  // Savepoints can share one name because SQLite resolves it to the innermost.
  if (sqlite3_get_autocommit(db) == 0) {
    if (auto saved = exec(db, "SAVEPOINT nested"); !saved) return fail(saved.error());
    return Transaction(db, true);
  }
  if (auto begun = exec(db, "BEGIN IMMEDIATE"); !begun) return fail(begun.error());
  return Transaction(db, false);
}

Transaction::~Transaction() {
  if (db_ == nullptr) return;
  if (nested_) {
    // ROLLBACK TO undoes the writes but leaves the savepoint on the stack; RELEASE then removes
    // it, so the outer transaction's next `nested` is matched correctly.
    sqlite3_exec(db_, "ROLLBACK TO nested; RELEASE nested", nullptr, nullptr, nullptr);
    return;
  }
  // Rolling back can only fail when there is nothing left to roll back.
  if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

Status Transaction::commit() {
  if (nested_) {
    if (auto released = exec(db_, "RELEASE nested"); !released) return released;
    db_ = nullptr;
    return {};
  }
  if (auto fault = injected_fault("COMMIT")) return fail(error_from_code(*fault, sqlite3_errstr(*fault)));
  // On failure `db_` stays set, so the destructor still rolls back.
  if (auto committed = exec(db_, "COMMIT"); !committed) return committed;
  db_ = nullptr;
  return {};
}

Statement::Statement(sqlite3* db, std::string_view text) : db_(db) {
  // The length is passed, so `text` needs no terminating zero. Only the first statement in it is
  // compiled.
  if (sqlite3_prepare_v2(db, text.data(), static_cast<int>(text.size()), &stmt_, nullptr) != SQLITE_OK) {
    error_ = last_error(db);
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::bind(int index, std::string_view text) {
  sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void Statement::bind(int index, std::optional<std::string_view> text) {
  if (text) {
    bind(index, *text);
  } else {
    bind_null(index);
  }
}

void Statement::bind_null(int index) { sqlite3_bind_null(stmt_, index); }

void Statement::bind_integer(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }

void Statement::bind_blob(int index, std::string_view bytes) {
  sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
}

Result<bool> Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return fail(last_error(db_));
}

Status Statement::run() {
  // Asked before the first step, so an injected failure leaves the statement unexecuted. Calling
  // `step` directly bypasses the hook.
  if (auto fault = injected_fault(stmt_ != nullptr ? sqlite3_sql(stmt_) : "")) return fail(error_from_code(*fault, sqlite3_errstr(*fault)));
  for (;;) {
    auto row = step();
    if (!row) return fail(row.error());
    if (!*row) return {};
  }
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  // sqlite3_reset alone keeps the old parameters. After clearing, every parameter is NULL until
  // bound again.
  sqlite3_clear_bindings(stmt_);
}

std::string Statement::text(int column) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  if (data == nullptr) return {};
  // The byte count is read after the text call, which may convert the value to UTF-8; using it
  // keeps embedded zero bytes.
  return std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

SecretString Statement::secret_text(int column) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  if (data == nullptr) return {};
  return SecretString(std::string_view(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))));
}

std::optional<std::string> Statement::optional_text(int column) const {
  // Tells NULL from empty text, which `text` returns alike. The type is read first because a
  // conversion can make it undefined.
  if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
  return text(column);
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

std::optional<std::int64_t> Statement::optional_integer(int column) const {
  if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
  return integer(column);
}

std::string Statement::blob(int column) const {
  const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
  // SQLite returns a null pointer for a zero-length BLOB as well as for NULL, so both give an
  // empty string.
  if (data == nullptr) return {};
  return std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

int changes(sqlite3* db) { return sqlite3_changes(db); }

}  // namespace orvane::sql
