#include "vault/vault.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/utf8.h"
#include "vault/schema.h"
#include "vault/sql.h"

namespace orvane {
namespace {

// SQLCipher 4's page size; every vault file is a whole number of these.
constexpr std::uintmax_t kPageSize = 4096;

// `prefix` + "x'<64 hex digits>'" + `suffix`, in a buffer that is wiped when released.
SecretString raw_key_statement(std::string_view prefix, const VaultKey& key, std::string_view suffix) {
  const SecretString hex = key.to_hex();
  SecretString statement;
  statement.reserve(prefix.size() + hex.size() + suffix.size() + 4);
  statement.append(prefix).append("\"x'").append(hex.view()).append("'\"").append(suffix);
  return statement;
}

// Anything at the path, a dangling link included.
bool path_exists(const std::filesystem::path& path) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(path, ec);
  return !ec && std::filesystem::exists(status);
}

}  // namespace

Vault::Vault(std::filesystem::path path, sqlite3* db, const VaultKey& key)
    : path_(std::move(path)), db_(db), key_(key), probe_(std::make_unique<FileStateProbe>(db)) {}

Vault::~Vault() {
  probe_.reset();  // its statement goes before the connection
  sqlite3_close_v2(db_);
}

Result<std::unique_ptr<Vault>> Vault::connect(const std::filesystem::path& path, const VaultKey& key) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    AppError error = AppError::database(db != nullptr ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close_v2(db);
    return fail(std::move(error));
  }
  // From here on the handle owns the connection and closes it on every failure.
  std::unique_ptr<Vault> vault(new Vault(path, db, key));
  // Another connection (the sqlcipher shell, a backup being verified) may hold the write
  // lock for a moment: wait for it instead of failing at once.
  sqlite3_busy_timeout(db, sql::kBusyTimeoutMs);
  {
    const SecretString statement = raw_key_statement("PRAGMA key = ", key, ";");
    if (auto keyed = sql::exec(db, statement.c_str()); !keyed) return fail(keyed.error());
  }
  // The first read of the file proves the key; nothing is written before it succeeds.
  {
    sql::Statement proof(db, "SELECT count(*) FROM sqlite_master");
    if (proof.error()) return fail(*proof.error());
    if (auto row = proof.step(); !row) return fail(row.error());
  }
  if (auto pragmas = sql::exec(db, "PRAGMA foreign_keys = ON; PRAGMA journal_mode = WAL; PRAGMA secure_delete = ON;");
      !pragmas) {
    return fail(pragmas.error());
  }
  return vault;
}

Result<files::TempFile> Vault::build(const std::filesystem::path& path, const VaultKey& key,
                                     const std::function<Status(Vault&)>& fill) {
  if (path_exists(path)) return fail(AppError::vault_already_exists());
  if (path.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return fail(AppError::from_filesystem(ec));
  }
  auto file = files::TempFile::beside(path);
  if (!file) return fail(file.error());
  if (auto closed = file->close(); !closed) return fail(closed.error());
  {
    auto vault = connect(file->path(), key);
    if (!vault) return fail(vault.error());
    if (auto migrated = migrate((*vault)->db_); !migrated) return fail(migrated.error());
    if (fill) {
      if (auto filled = fill(**vault); !filled) return fail(filled.error());
    }
    // Back to a rollback journal: the write-ahead log is folded into the file and
    // removed, so the one file holds the whole vault when it is renamed.
    if (auto folded = sql::exec((*vault)->db_, "PRAGMA journal_mode = DELETE;"); !folded) {
      return fail(folded.error());
    }
  }
  return std::move(*file);
}

Result<std::unique_ptr<Vault>> Vault::create(const std::filesystem::path& path, const VaultKey& key) {
  auto built = build(path, key);
  if (!built) return fail(built.error());
  bool exists = false;
  if (auto placed = built->commit(path, files::Replace::Never, &exists); !placed) {
    return fail(exists ? AppError::vault_already_exists() : placed.error());
  }
  return open(path, key);
}

Result<std::unique_ptr<Vault>> Vault::open(const std::filesystem::path& path, const VaultKey& key) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec) || ec) return fail(AppError::vault_missing());
  auto vault = connect(path, key);
  if (!vault) return vault;
  if (auto migrated = migrate((*vault)->db_); !migrated) return fail(migrated.error());
  return vault;
}

bool Vault::key_matches(const VaultKey& key) const {
  const SecretString mine = key_.to_hex();
  const SecretString theirs = key.to_hex();
  return mine.size() == theirs.size() && CRYPTO_memcmp(mine.c_str(), theirs.c_str(), mine.size()) == 0;
}

Result<int> Vault::user_version() {
  auto version = read_user_version(db_);
  if (!version) return fail(version.error());
  return static_cast<int>(*version);
}

Status Vault::export_to(const std::filesystem::path& destination) {
  // The same path component by component, or another name of the same file (a link):
  // renaming over the destination below would replace the open vault itself.
  std::error_code same_ec;
  if (destination == path_ || std::filesystem::equivalent(destination, path_, same_ec)) {
    return fail(AppError::other("yedek kasanın kendisinin üzerine yazılamaz"));
  }
  if (!utf8::is_valid(destination.string())) return fail(AppError::io("yedek yolu geçersiz karakter içeriyor"));

  // The copy is made beside the destination and takes its name only once it is whole.
  auto copy = files::TempFile::beside(destination);
  if (!copy) return fail(copy.error());
  if (auto closed = copy->close(); !closed) return closed;
  const std::string copy_text = copy->path().string();

  {
    const SecretString statement = raw_key_statement("ATTACH DATABASE ?1 AS yedek KEY ", key_, "");
    sql::Statement attach(db_, statement.view());
    if (attach.error()) return fail(*attach.error());
    attach.bind(1, std::string_view(copy_text));
    if (auto attached = attach.run(); !attached) return attached;
  }
  Status exported = [&]() -> Status {
    sql::Statement run_export(db_, "SELECT sqlcipher_export('yedek')");
    if (run_export.error()) return fail(*run_export.error());
    // Run as a write step: the export writes the whole copy.
    if (auto ran = run_export.run(); !ran) return ran;
    auto version = read_user_version(db_);
    if (!version) return fail(version.error());
    const std::string set_version = "PRAGMA yedek.user_version = " + std::to_string(*version) + ";";
    return sql::exec(db_, set_version.c_str());
  }();
  Status detached = sql::exec(db_, "DETACH DATABASE yedek");
  if (!exported) return exported;
  if (!detached) return detached;
  if (auto verified = verify_vault_file(copy->path(), key_); !verified) return verified;
  return copy->commit(destination);
}

Status check_backup_file(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return fail(AppError::from_filesystem(ec));
  // Every vault this program writes is made of whole SQLCipher pages.
  if (size < kPageSize || size % kPageSize != 0) return fail(AppError::other("dosya bir kasa yedeği değil"));
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(AppError::from_errno(errno));
  std::array<char, 16> header{};
  std::size_t done = 0;
  while (done < header.size()) {
    const ssize_t n = ::read(fd, header.data() + done, header.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int saved = n < 0 ? errno : EIO;
      ::close(fd);
      return fail(n < 0 ? AppError::from_errno(saved) : AppError::other("dosya bir kasa yedeği değil"));
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  static constexpr char kPlainHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                            'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  if (std::memcmp(header.data(), kPlainHeader, header.size()) == 0) {
    return fail(AppError::other("dosya şifresiz bir veritabanı \u2014 Orvane kasa yedeği değil"));
  }
  return {};
}

Status verify_vault_file(const std::filesystem::path& path, const VaultKey& key) {
  const AppError broken = AppError::other("kasa yedeği bozuk ya da eksik; başka bir yedek seçin");
  sqlite3* raw = nullptr;
  const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
  const int opened = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close_v2);
  if (opened != SQLITE_OK) return fail(sql::last_error(db.get()));
  {
    const SecretString statement = raw_key_statement("PRAGMA key = ", key, ";");
    if (auto keyed = sql::exec(db.get(), statement.c_str()); !keyed) return keyed;
  }
  // A key that does not open the file stays WrongKey; any other failure means the file
  // is damaged or cut short.
  auto wrong_key_or_broken = [&broken](const AppError& error) {
    return fail(error.kind() == AppError::Kind::WrongKey ? error : broken);
  };
  {
    sql::Statement check(db.get(), "PRAGMA integrity_check");
    if (check.error()) return wrong_key_or_broken(*check.error());
    auto row = check.step();
    if (!row) return wrong_key_or_broken(row.error());
    if (!*row || check.text(0) != "ok") return fail(broken);
  }
  sql::Statement tables(db.get(),
                        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN\n"
                        "             ('conversations', 'messages', 'mask_entries', 'vault_files', 'dictionary', 'settings')");
  if (tables.error()) return fail(broken);
  auto row = tables.step();
  if (!row || !*row || tables.integer(0) != 6) return fail(broken);
  return {};
}

}  // namespace orvane
