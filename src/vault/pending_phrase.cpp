// The recovery phrase of a new vault, kept inside the vault (under the key the phrase
// itself yields) from the moment the vault is built until its owner confirms having
// written it down. A create cut off before the phrase reached the screen, or a window
// closed on it, leaves a vault that shows the phrase again at its next unlock, rather
// than a vault whose phrase nobody ever saw. The phrase goes around the settings cache,
// so that no plain copy of it stays in memory.
#include "vault/sql.h"
#include "vault/vault.h"

namespace orvane {
namespace {
constexpr std::string_view kPendingPhraseKey = "pending_recovery_phrase";
}  // namespace

Status Vault::keep_pending_phrase(const RecoveryPhrase& phrase) {
  sql::Statement upsert(db_,
                        "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                        "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  if (upsert.error()) return fail(*upsert.error());
  upsert.bind(1, kPendingPhraseKey);
  upsert.bind(2, phrase.text());
  return upsert.run();
}

Result<std::optional<RecoveryPhrase>> Vault::pending_phrase() {
  sql::Statement read(db_, "SELECT value FROM settings WHERE key = ?1");
  if (read.error()) return fail(*read.error());
  read.bind(1, kPendingPhraseKey);
  auto row = read.step();
  if (!row) return fail(row.error());
  if (!*row) return std::optional<RecoveryPhrase>();
  return std::optional<RecoveryPhrase>(RecoveryPhrase(read.secret_text(0)));
}

Status Vault::forget_pending_phrase() {
  // Secure delete is on: the row's bytes are overwritten, not only unlinked.
  sql::Statement remove(db_, "DELETE FROM settings WHERE key = ?1");
  if (remove.error()) return fail(*remove.error());
  remove.bind(1, kPendingPhraseKey);
  return remove.run();
}

}  // namespace orvane
