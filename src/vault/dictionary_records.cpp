// The user's dictionary in an open vault: the values always masked, with their kinds.
// Statements are prepared afresh on every call; an operation that writes more than one
// statement runs them in one transaction, so it is stored whole or not at all.
#include "masking/turkish.h"
#include "vault/records.h"
#include "vault/sql.h"
#include "vault/text.h"
#include "vault/vault.h"

namespace orvane {

Result<std::vector<DictEntry>> Vault::dictionary() {
  sql::Statement query(db_, "SELECT value, kind FROM dictionary ORDER BY created_at, id");
  return sql::collect<DictEntry>(query, [](const sql::Statement& row) -> std::optional<DictEntry> {
    const auto kind = entity_kind_from_rule_id(row.text(1));
    if (!kind) return std::nullopt;
    return DictEntry{row.text(0), *kind};
  });
}

Status Vault::add_dictionary_entry(std::string_view value, EntityKind kind) {
  const std::string_view trimmed = vault_text::trim(value);
  if (trimmed.empty()) return fail(AppError::other("boş ad eklenemez"));
  const std::string key = fold_key(trimmed);
  const std::string now = utc_timestamp_now();
  sql::Statement upsert(db_,
                        "INSERT INTO dictionary (value, value_key, kind, created_at) VALUES (?1, ?2, ?3, ?4)\n"
                        "             ON CONFLICT(value_key) DO UPDATE SET value = excluded.value, kind = excluded.kind");
  if (upsert.error()) return fail(*upsert.error());
  upsert.bind(1, trimmed);
  upsert.bind(2, std::string_view(key));
  upsert.bind(3, rule_id(kind));
  upsert.bind(4, std::string_view(now));
  forget_engine();
  return upsert.run();
}

Status Vault::remove_dictionary_entry(std::string_view value) {
  forget_engine();
  const std::string key = fold_key(value);
  sql::Statement remove(db_, "DELETE FROM dictionary WHERE value_key = ?1");
  if (remove.error()) return fail(*remove.error());
  remove.bind(1, std::string_view(key));
  return remove.run();
}

}  // namespace orvane
