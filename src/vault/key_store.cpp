#include "vault/key_store.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <system_error>
#include <vector>

#include "core/atomic_file.h"
#include "core/json.h"
#include "vault/key_wrapping.h"

namespace orvane {
namespace {

constexpr std::size_t kVaultIdBytes = 16;

constexpr std::string_view kReadBackFailed =
    "anahtar yazıldı ama geri okunamadı; bu sistemde kalıcı anahtar deposu yok";
constexpr std::string_view kDamagedKeyFile = "Kasa anahtar dosyası (vault.key.json) bozuk.";
constexpr std::string_view kUnreadableKeyFile = "kasa anahtar dosyası (vault.key.json) okunamadı.";

// What went wrong, as a clause, and what the user can do about it.
std::string_view failure_clause(CredentialError::Kind kind) {
  switch (kind) {
    case CredentialError::Kind::NoEntry: return "bu kasanın anahtarı anahtar zincirinde yok";
    case CredentialError::Kind::Unreachable: return "sistemin anahtar deposuna (Secret Service) ulaşılamadı";
    case CredentialError::Kind::Locked: return "anahtarlık kilitli ve kilidi açılmadı";
    case CredentialError::Kind::Failure: break;
  }
  return "anahtar deposu isteği yerine getiremedi";
}

std::string_view failure_advice(CredentialError::Kind kind) {
  switch (kind) {
    case CredentialError::Kind::NoEntry: return "Kasayı 12 kelimelik kurtarma ifadenizle açabilirsiniz.";
    case CredentialError::Kind::Unreachable:
      return "Oturumunuzda GNOME Anahtarlık ya da KWallet çalışmıyor olabilir; anahtar deposu olmadan kasa "
             "ana parolayla kullanılabilir.";
    case CredentialError::Kind::Locked: return "Anahtarlığın kilidini açıp yeniden deneyin.";
    case CredentialError::Kind::Failure: break;
  }
  return "Biraz sonra yeniden deneyin.";
}

AppError keychain_error(const CredentialError& error) { return AppError::keychain(credential_failure_text(error)); }

Result<std::string> new_vault_id() {
  std::array<unsigned char, kVaultIdBytes> id{};
  if (RAND_bytes(id.data(), static_cast<int>(id.size())) != 1) {
    return fail(AppError::other("rastgele sayı üretilemedi: " + openssl_error_text()));
  }
  return std::string(hex_encode(id).view());
}

bool holds_key(const SecretString& secret, const VaultKey& key) {
  auto stored = VaultKey::from_hex(secret.view());
  return stored && stored->same_as(key);
}

Result<std::string> read_file_whole(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(AppError::io(std::string(kUnreadableKeyFile)));
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return fail(AppError::io(std::string(kUnreadableKeyFile)));
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

}  // namespace

std::string credential_failure_text(const CredentialError& error) {
  return std::string(failure_clause(error.kind)) + ". " + std::string(failure_advice(error.kind));
}

// --- Key file ---

std::string_view to_string(StorageMode mode) {
  return mode == StorageMode::Password ? "password" : "keychain";
}

std::string serialize_key_record(const KeyRecord& record) {
  std::vector<std::pair<std::string_view, std::string_view>> fields;
  fields.emplace_back("mode", to_string(record.mode));
  if (record.vault) fields.emplace_back("vault", *record.vault);
  if (record.salt) fields.emplace_back("salt", *record.salt);
  if (record.nonce) fields.emplace_back("nonce", *record.nonce);
  if (record.wrapped) fields.emplace_back("wrapped", *record.wrapped);
  std::string text = "{\n";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    text += "  ";
    text += Json(fields[i].first).dump();
    text += ": ";
    text += Json(fields[i].second).dump();
    if (i + 1 < fields.size()) text += ',';
    text += '\n';
  }
  text += '}';
  return text;
}

std::expected<KeyRecord, std::string> parse_key_record(std::string_view text) {
  try {
    const Json value = Json::parse(text);
    if (!value.is_object()) {
      return std::unexpected("invalid type: " + std::string(value.type_name()) + ", expected struct KeyRecord");
    }
    if (!value.contains("mode")) return std::unexpected(std::string("missing field `mode`"));
    const std::string mode = value.at("mode").get<std::string>();
    KeyRecord record;
    if (mode == "keychain") {
      record.mode = StorageMode::Keychain;
    } else if (mode == "password") {
      record.mode = StorageMode::Password;
    } else {
      return std::unexpected("unknown variant `" + mode + "`, expected `keychain` or `password`");
    }
    const auto optional_text = [&](const char* key) -> std::optional<std::string> {
      const auto found = value.find(key);
      if (found == value.end() || found->is_null()) return std::nullopt;
      return found->get<std::string>();
    };
    record.vault = optional_text("vault");
    record.salt = optional_text("salt");
    record.nonce = optional_text("nonce");
    record.wrapped = optional_text("wrapped");
    // An id is used as an attribute value: only the shape this program writes counts.
    if (record.vault && (record.vault->size() != 2 * kVaultIdBytes || !hex_decode(*record.vault))) {
      return std::unexpected(std::string("invalid vault id"));
    }
    return record;
  } catch (const Json::exception& error) {
    return std::unexpected(std::string(error.what()));
  }
}

// --- KeyStore ---

KeyStore::KeyStore(std::filesystem::path key_file, std::shared_ptr<CredentialStore> credentials,
                   KeychainEntry entry)
    : key_file_(std::move(key_file)), credentials_(std::move(credentials)), entry_(std::move(entry)) {}

CredentialItem KeyStore::item_of(const std::optional<KeyRecord>& record) const {
  std::string vault = record && record->vault ? *record->vault : std::string();
  return CredentialItem{entry_.service, entry_.account, std::move(vault)};
}

Result<std::optional<StorageMode>> KeyStore::mode() const {
  auto record = read_record();
  if (!record) return fail(record.error());
  if (!*record) return std::optional<StorageMode>();
  return std::optional<StorageMode>((*record)->mode);
}

Status KeyStore::store_in_keychain(const VaultKey& key) const {
  // A damaged or unreadable key file is replaced; its id (if any) is lost with it.
  auto old = read_record();
  const std::optional<KeyRecord> previous = old ? *old : std::nullopt;
  KeyRecord record{StorageMode::Keychain, previous ? previous->vault : std::nullopt, {}, {}, {}};
  if (!record.vault) {
    auto id = new_vault_id();
    if (!id) return fail(id.error());
    record.vault = std::move(*id);
  }
  const CredentialItem item = item_of(record);
  const SecretString hex = key.to_hex();
  if (auto stored = credentials_->set_secret(item, hex.view()); !stored) return fail(keychain_error(stored.error()));
  // A store that accepts a write but cannot give it back (a session-only keyring, a
  // broken backend) would lose the key at the next start: read it back before the key
  // file claims keychain mode.
  auto read_back = credentials_->get_secret(item);
  if (!read_back || read_back->size() != hex.size() ||
      CRYPTO_memcmp(read_back->c_str(), hex.c_str(), hex.size()) != 0) {
    return fail(AppError::keychain(std::string(kReadBackFailed)));
  }
  if (auto written = write_record(record); !written) return written;
  // One item per vault: copies of this key under other ids (an item the first release
  // wrote, or one written before the key file was lost) go. They hold what the vault's
  // own item holds, so one that cannot be removed now costs nothing but tidiness.
  (void)remove_copies({key}, {}, *record.vault);
  return {};
}

Result<VaultKey> KeyStore::load_from_keychain() const {
  auto record = read_record();
  auto secret = credentials_->get_secret(item_of(record ? *record : std::nullopt));
  if (!secret) return fail(keychain_error(secret.error()));
  auto key = VaultKey::from_hex(secret->view());
  if (!key) return fail(AppError::wrong_key());
  return std::move(*key);
}

Status KeyStore::store_with_password(const VaultKey& key, std::string_view password) const {
  auto old = read_record();
  const std::optional<KeyRecord> previous = old ? *old : std::nullopt;
  auto wrapping = wrap_with_password(key, password);
  if (!wrapping) return fail(wrapping.error());
  KeyRecord record{StorageMode::Password, previous ? previous->vault : std::nullopt, std::move(wrapping->salt),
                   std::move(wrapping->nonce), std::move(wrapping->wrapped)};
  if (!record.vault) {
    auto id = new_vault_id();
    if (!id) return fail(id.error());
    record.vault = std::move(*id);
  }
  // The new way first: from here on the password opens the vault, and until the
  // keychain copy is gone the keychain does too.
  if (auto written = write_record(record); !written) return written;

  std::vector<std::string> ids;
  if (previous && previous->vault) ids.push_back(*previous->vault);
  const CopyRemoval removal = remove_copies({key}, ids);
  if (removal.state == CopyRemoval::Gone) return {};
  // Only a keychain-mode vault is known to have a copy. A vault already in password mode
  // had it removed when the password was first set, and a new vault never had one; for
  // those a store that cannot be reached or read now is no obstacle. A copy seen to stay
  // is one whatever the mode.
  const bool expected_copy = previous && previous->mode == StorageMode::Keychain;
  if (removal.state == CopyRemoval::Unknown && !expected_copy) return {};

  // The raw key may still be in the keychain: do not claim that the password protects
  // it. While the copy is surely there, the old key file comes back and the vault stays
  // as it was; when the store took the delete but could not show the item gone, the
  // copy is probably gone and the old file would no longer open the vault.
  std::string text = "ana parola ayarlanmadı, çünkü kasa anahtarının anahtar zincirindeki kopyası silinemedi (" +
                     std::string(failure_clause(removal.error.kind)) + "). ";
  const bool restored = removal.state == CopyRemoval::Present && previous && write_record(*previous).has_value();
  if (restored) {
    text += "Kasa önceki gibi açılıyor. ";
  } else {
    text = "ana parola ayarlandı, ama kasa anahtarının anahtar zincirindeki kopyasının silindiği doğrulanamadı (" +
           std::string(failure_clause(removal.error.kind)) + "). Kasa artık ana parolayla açılıyor; anahtarın bir " +
           "kopyası anahtar zincirinde kalmış olabilir. ";
  }
  text += failure_advice(removal.error.kind);
  return fail(AppError::keychain(std::move(text)));
}

KeyStore::CopyRemoval KeyStore::remove_copies(const std::vector<VaultKey>& keys, const std::vector<std::string>& ids,
                                              std::string_view keep) const {
  const auto kept = [&](const CredentialItem& item) { return !keep.empty() && item.vault == keep; };
  std::optional<CredentialError> refused;
  // The items known by id go first: this works even when the store cannot list.
  for (const std::string& id : ids) {
    const CredentialItem item{entry_.service, entry_.account, id};
    if (id.empty() || kept(item)) continue;
    auto removed = credentials_->delete_secret(item);
    if (!removed && removed.error().kind != CredentialError::Kind::NoEntry) refused = removed.error();
  }
  // Then every item that holds one of the keys, whatever id it was written under. A
  // second pass gives a store that was busy or slow to settle another chance, and the
  // last look shows whether anything stayed.
  for (int pass = 0; pass < 3; ++pass) {
    auto items = credentials_->find_items(entry_.service, entry_.account);
    if (!items) return {CopyRemoval::Unknown, refused.value_or(items.error())};
    std::vector<CredentialItem> doomed;
    std::optional<CredentialError> unread;
    for (const CredentialItem& item : *items) {
      if (kept(item)) continue;
      if (!item.vault.empty() && std::find(ids.begin(), ids.end(), item.vault) != ids.end()) {
        doomed.push_back(item);
        continue;
      }
      auto secret = credentials_->get_secret(item);
      if (!secret) {
        if (secret.error().kind != CredentialError::Kind::NoEntry) unread = secret.error();
        continue;
      }
      if (std::any_of(keys.begin(), keys.end(), [&](const VaultKey& key) { return holds_key(*secret, key); })) {
        doomed.push_back(item);
      }
    }
    if (doomed.empty()) {
      if (unread) return {CopyRemoval::Unknown, *unread};
      return {CopyRemoval::Gone, {}};
    }
    if (pass == 2) break;
    for (const CredentialItem& item : doomed) {
      auto removed = credentials_->delete_secret(item);
      if (!removed && removed.error().kind != CredentialError::Kind::NoEntry) refused = removed.error();
    }
  }
  return {CopyRemoval::Present, refused.value_or(CredentialError{CredentialError::Kind::Failure, "item still present"})};
}

Result<VaultKey> KeyStore::load_with_password(std::string_view password) const {
  auto read = read_record();
  if (!read) return fail(read.error());
  if (!*read) return fail(AppError::vault_missing());
  const KeyRecord& record = **read;
  if (record.mode != StorageMode::Password) return fail(AppError::other("kasa parola kipinde değil"));
  if (!record.salt || !record.nonce || !record.wrapped) return fail(AppError::other("anahtar kaydı eksik"));
  return unwrap_with_password(PasswordWrapping{*record.salt, *record.nonce, *record.wrapped}, password);
}

Status KeyStore::clear() const {
  auto record = read_record();
  // Only this vault's item: the first release's single item may be another vault's.
  if (record && *record && (*record)->vault) (void)credentials_->delete_secret(item_of(*record));
  std::error_code ec;
  const bool exists = std::filesystem::exists(key_file_, ec);
  if (ec || !exists) return {};
  if (!std::filesystem::remove(key_file_, ec) && ec) return fail(AppError::from_filesystem(ec));
  return {};
}

Status KeyStore::forget_vault(const std::optional<VaultKey>& incoming) const {
  auto read = read_record();
  const std::optional<KeyRecord> record = read ? *read : std::nullopt;
  std::vector<VaultKey> keys;
  if (incoming) keys.push_back(*incoming);
  std::vector<std::string> ids;
  if (record && record->vault) ids.push_back(*record->vault);
  // The key the keychain item held is what finds the copies written under other ids.
  if (record && record->mode == StorageMode::Keychain) {
    if (auto secret = credentials_->get_secret(item_of(record))) {
      if (auto held = VaultKey::from_hex(secret->view())) keys.push_back(std::move(*held));
    }
  }
  if (!keys.empty() || !ids.empty()) {
    const CopyRemoval removal = remove_copies(keys, ids);
    // A store that cannot be reached holds nothing this program can remove; a copy seen
    // to stay stops the restore before anything is touched.
    if (removal.state == CopyRemoval::Present) {
      return fail(AppError::keychain("yedek geri yüklenmedi, çünkü bu klasördeki kasanın anahtarı anahtar "
                                     "zincirinden silinemedi (" +
                                     std::string(failure_clause(removal.error.kind)) + "). " +
                                     std::string(failure_advice(removal.error.kind))));
    }
  }
  return clear();
}

Status KeyStore::remove_stray_copies(const VaultKey& key) const {
  auto read = read_record();
  if (!read) return fail(read.error());
  if (!*read || (*read)->mode != StorageMode::Password) return {};
  const CopyRemoval removal = remove_copies({key}, {});
  // A store that cannot be reached or read now (no Secret Service in this session) is
  // looked at again at the next unlock; only a copy seen to stay is told.
  if (removal.state != CopyRemoval::Present) return {};
  return fail(AppError::keychain("kasa anahtarının anahtar zincirinde kalmış bir kopyası silinemedi (" +
                                 std::string(failure_clause(removal.error.kind)) + "). " +
                                 std::string(failure_advice(removal.error.kind))));
}

Result<bool> KeyStore::migrate_legacy_item(const VaultKey& key) const {
  auto record = read_record();
  if (!record) return fail(record.error());
  if (!*record || (*record)->vault || (*record)->mode != StorageMode::Keychain) return false;
  if (auto stored = store_in_keychain(key); !stored) return fail(stored.error());
  return true;
}

Result<std::optional<KeyRecord>> KeyStore::read_record() const {
  std::error_code ec;
  const bool exists = std::filesystem::exists(key_file_, ec);
  if (ec || !exists) return std::optional<KeyRecord>();
  auto text = read_file_whole(key_file_);
  if (!text) return fail(text.error());
  auto record = parse_key_record(*text);
  if (!record) return fail(AppError::other(std::string(kDamagedKeyFile)));
  return std::optional<KeyRecord>(std::move(*record));
}

Status KeyStore::write_record(const KeyRecord& record) const {
  std::error_code ec;
  if (key_file_.has_parent_path()) {
    std::filesystem::create_directories(key_file_.parent_path(), ec);
    if (ec) return fail(AppError::from_filesystem(ec));
  }
  return files::write_atomically(key_file_, serialize_key_record(record));
}

}  // namespace orvane
