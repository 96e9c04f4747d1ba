// Reads the vault repeats for every message (a setting, the open conversation's mapping
// table), kept while the file cannot have changed under them.
//
// The file's state is SQLite's `data_version`, which moves when another connection
// commits, together with this connection's own count of changed rows, which moves with
// each of its writes, kept or rolled back. Nothing is kept or served while a transaction
// is open: what is read there may still be rolled back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "core/app_error.h"

struct sqlite3;

namespace orvane {

namespace sql {
class Statement;
}

struct FileState {
  std::int64_t data_version = 0;
  std::int64_t own_changes = 0;
  bool in_transaction = false;

  bool operator==(const FileState&) const = default;
};

// Asks the connection for its file state with one statement prepared once.
class FileStateProbe {
 public:
  explicit FileStateProbe(sqlite3* db);
  FileStateProbe(const FileStateProbe&) = delete;
  FileStateProbe& operator=(const FileStateProbe&) = delete;
  ~FileStateProbe();

  Result<FileState> now();

 private:
  sqlite3* db_;
  std::unique_ptr<sql::Statement> query_;  // prepared on first use, once the key is set
};

// At most `limit` values, all read in one file state; a new state drops them all.
template <class Key, class Value>
class ReadCache {
 public:
  explicit ReadCache(std::size_t limit) : limit_(limit) {}

  const Value* find(const FileState& now, const Key& key) const {
    if (now.in_transaction || !state_ || *state_ != now) return nullptr;
    auto at = values_.find(key);
    return at == values_.end() ? nullptr : &at->second;
  }

  void keep(const FileState& now, const Key& key, const Value& value) {
    if (now.in_transaction) return;
    if (!state_ || *state_ != now) values_.clear();
    state_ = now;
    if (values_.size() >= limit_ && !values_.contains(key)) values_.clear();
    values_.insert_or_assign(key, value);
  }

 private:
  std::size_t limit_;
  std::optional<FileState> state_;
  std::map<Key, Value> values_;
};

}  // namespace orvane
