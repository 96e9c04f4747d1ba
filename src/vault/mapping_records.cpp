// The mapping tables of an open vault: each conversation's tokens and the values they stand for.
// Statements are prepared afresh on every call; an operation that writes more than one
// statement runs them in one transaction, so it is stored whole or not at all.
#include <string>

#include "masking/turkish.h"
#include "vault/records.h"
#include "vault/sql.h"
#include "vault/vault.h"

namespace orvane {
namespace {

// A new mapping entry that contradicts the stored table: a token that would unmask to
// two values, or a value that would have two tokens.
AppError mask_clash(const std::string& what) {
  return AppError::other("Maskeleme tablosunda çakışma: " + what + ". Hiçbir şey kaydedilmedi; yeniden deneyin.");
}

}  // namespace

Result<MappingTable> Vault::mapping_table(std::string_view conversation_id) {
  auto now = probe_->now();
  if (!now) return fail(now.error());
  const std::string id(conversation_id);
  if (const MappingTable* kept = tables_.find(*now, id)) return *kept;
  sql::Statement query(db_,
                       "SELECT token, real_value, kind FROM mask_entries\n"
                       "             WHERE conversation_id = ?1 ORDER BY id");
  query.bind(1, conversation_id);
  auto entries = sql::collect<MaskEntry>(query, [](const sql::Statement& row) -> std::optional<MaskEntry> {
    const auto kind = entity_kind_from_rule_id(row.text(2));
    if (!kind) return std::nullopt;  // a kind this program does not know
    return MaskEntry{row.text(0), row.text(1), *kind, std::string(display_label(*kind))};
  });
  if (!entries) return fail(entries.error());
  MappingTable table = MappingTable::from_entries(std::move(*entries));
  tables_.keep(*now, id, table);
  return table;
}

Status Vault::insert_mask_entries(std::string_view conversation_id, std::span<const MaskEntry> entries) {
  if (entries.empty()) return {};
  sql::Statement insert(db_,
                        "INSERT INTO mask_entries\n"
                        "                 (conversation_id, token, real_value, real_key, kind, created_at)\n"
                        "             VALUES (?1, ?2, ?3, ?4, ?5, ?6)\n"
                        "             ON CONFLICT (conversation_id, token) DO NOTHING");
  if (insert.error()) return fail(*insert.error());
  sql::Statement holder(db_, "SELECT real_key FROM mask_entries WHERE conversation_id = ?1 AND token = ?2");
  if (holder.error()) return fail(*holder.error());
  for (const MaskEntry& entry : entries) {
    const std::string real_key = fold_key(entry.real);
    const std::string now = utc_timestamp_now();
    insert.reset();
    insert.bind(1, conversation_id);
    insert.bind(2, std::string_view(entry.token));
    insert.bind(3, std::string_view(entry.real));
    insert.bind(4, std::string_view(real_key));
    insert.bind(5, rule_id(entry.kind));
    insert.bind(6, std::string_view(now));
    if (auto done = insert.run(); !done) {
      if (sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_UNIQUE) {
        return fail(mask_clash(entry.token + " için kaydedilen değerin zaten başka bir simgesi var"));
      }
      return done;
    }
    if (sql::changes(db_) != 0) continue;
    // The token is taken. The same value under it is a repeat and changes nothing; a
    // different value would make the token unmask to two things.
    holder.reset();
    holder.bind(1, conversation_id);
    holder.bind(2, std::string_view(entry.token));
    auto row = holder.step();
    if (!row) return fail(row.error());
    if (*row && holder.text(0) != real_key) {
      return fail(mask_clash(entry.token + " başka bir değere ait"));
    }
  }
  return {};
}

Status Vault::save_mask_entries(std::string_view conversation_id, std::span<const MaskEntry> entries) {
  if (entries.empty()) return {};
  return sql::in_transaction(db_, [&] { return insert_mask_entries(conversation_id, entries); });
}

}  // namespace orvane
