// Adding a whole list to the dictionary (a pasted column, an imported file): one
// transaction and one prepared statement, so five thousand names are one write to the
// disk rather than five thousand, and a failure part-way stores none of them.
#include "masking/turkish.h"
#include "vault/sql.h"
#include "vault/text.h"
#include "vault/vault.h"

namespace orvane {

Result<std::size_t> Vault::add_dictionary_entries(std::span<const DictEntry> entries) {
  std::size_t added = 0;
  forget_engine();
  Status stored = in_transaction([&]() -> Status {
    // Unlike a single add, a value the dictionary already holds is left as it is: a list
    // adds names, it never changes the kind of one the user set by hand.
    sql::Statement insert(db_,
                          "INSERT INTO dictionary (value, value_key, kind, created_at) VALUES (?1, ?2, ?3, ?4)\n"
                          "             ON CONFLICT(value_key) DO NOTHING");
    if (insert.error()) return fail(*insert.error());
    const std::string now = utc_timestamp_now();
    for (const DictEntry& entry : entries) {
      const std::string_view trimmed = vault_text::trim(entry.value);
      if (trimmed.empty()) continue;
      const std::string key = fold_key(trimmed);
      insert.reset();
      insert.bind(1, trimmed);
      insert.bind(2, std::string_view(key));
      insert.bind(3, rule_id(entry.kind));
      insert.bind(4, std::string_view(now));
      if (auto done = insert.run(); !done) return done;
      added += static_cast<std::size_t>(sql::changes(db_));
    }
    return {};
  });
  if (!stored) return fail(stored.error());
  return added;
}

}  // namespace orvane
