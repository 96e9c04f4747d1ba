// Where the vault key is kept between runs.
//
// The key file `vault.key.json` next to the database records the storage mode:
//   - keychain mode: the key, as 64 lowercase hex digits, is an item of the credential
//     store; the item carries the vault's id, so every vault has its own item;
//   - password mode: the key is wrapped under the master password (vault/key_wrapping.h)
//     and written into the key file.
// The key file also holds the vault id: 32 random hex digits drawn when the vault's key
// is first stored. Key files of the first release have no id; their vault's item is the
// single item without a vault attribute, which `migrate_legacy_item` moves to the
// per-vault form.
//
// KeyStore holds no state besides the key file's path: every call reads or writes the
// key file and the credential store afresh. Changes of mode are ordered so that at every
// instant the old way or the new way opens the vault. A vault's items are found by what
// they hold as well as by id: a key file lost and rewritten draws a new id, and the items
// written under the old one still hold the raw key.
#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_error.h"
#include "platform/credential_store.h"
#include "vault/key.h"

namespace orvane {

enum class StorageMode { Keychain, Password };

// "keychain" or "password".
std::string_view to_string(StorageMode mode);

// The content of the key file. Hex texts are as read (either case) or as written (lower).
struct KeyRecord {
  StorageMode mode = StorageMode::Keychain;
  std::optional<std::string> vault;
  std::optional<std::string> salt;
  std::optional<std::string> nonce;
  std::optional<std::string> wrapped;

  friend bool operator==(const KeyRecord&, const KeyRecord&) = default;
};

// The key file's text: two-space pretty JSON, fields in the order mode, vault, salt,
// nonce, wrapped, absent fields left out, no final newline.
std::string serialize_key_record(const KeyRecord& record);
// Reads a key file's text; unknown keys are skipped, null optionals are absent. Failure:
// the JSON reader's message (for the log, never for the screen).
std::expected<KeyRecord, std::string> parse_key_record(std::string_view text);

// The sentence (Turkish, with what to do) for a failure of the credential store.
std::string credential_failure_text(const CredentialError& error);

// Which credential-store items hold the keys of keychain-mode vaults (each vault's item
// adds its id).
struct KeychainEntry {
  std::string service;
  std::string account;
};

class KeyStore {
 public:
  KeyStore(std::filesystem::path key_file, std::shared_ptr<CredentialStore> credentials,
           KeychainEntry entry);

  const std::filesystem::path& key_file() const { return key_file_; }

  // The key file's mode, or none without a key file. A file that cannot be read or is
  // damaged fails with a Turkish sentence naming the file.
  Result<std::optional<StorageMode>> mode() const;
  // Writes the key into the vault's item, reads it back, and only then writes a
  // keychain-mode key file (keeping the file's vault id, or drawing one). Other items
  // holding the same key are removed afterwards, as far as the store allows.
  Status store_in_keychain(const VaultKey& key) const;
  // The key in the vault's item (the first release's item when the file has no id).
  Result<VaultKey> load_from_keychain() const;
  // Writes a password-mode key file (fresh salt and nonce) and then removes every
  // keychain copy of the key, whatever id it was written under, making sure they are gone. If a keychain-mode vault's copy stays, the old
  // key file is put back and the call fails: a master password is never reported set
  // while the raw key stays in the keychain. (If the copy is probably gone but could not
  // be checked, the password stays in force and the call fails saying so.)
  Status store_with_password(const VaultKey& key, std::string_view password) const;
  Result<VaultKey> load_with_password(std::string_view password) const;
  // Removes the vault's item (ignoring failures) and the key file.
  Status clear() const;
  // Before another vault takes this directory's place (a restore): removes every copy of
  // the key the key file stands for (the item of its id, and any item holding the key
  // that item held) and of `incoming`'s key, then the key file. Fails, with nothing
  // removed from the directory, when a copy is seen to stay.
  Status forget_vault(const std::optional<VaultKey>& incoming) const;
  // For a vault in password mode: removes any item that still holds `key` (a switch to a
  // password cut off before the keychain copy went). Fails in Turkish when one is seen
  // to stay; a store that cannot be reached or read now is no failure here.
  Status remove_stray_copies(const VaultKey& key) const;
  // For a key file without a vault id whose key came from the first release's item:
  // moves the key to the vault's own item and deletes the old one. Answers whether
  // anything was moved.
  Result<bool> migrate_legacy_item(const VaultKey& key) const;

  Result<std::optional<KeyRecord>> read_record() const;
  Status write_record(const KeyRecord& record) const;

 private:
  CredentialItem item_of(const std::optional<KeyRecord>& record) const;
  // Deletes every item of the entry that carries one of `ids` or whose secret is one of
  // `keys` (whatever id it carries, or none), except the item with id `keep`, and checks
  // that they are gone. Unknown: the store could not be listed or an item not read.
  struct CopyRemoval {
    enum State { Gone, Present, Unknown } state;
    CredentialError error;
  };
  CopyRemoval remove_copies(const std::vector<VaultKey>& keys, const std::vector<std::string>& ids,
                            std::string_view keep = {}) const;

  std::filesystem::path key_file_;
  std::shared_ptr<CredentialStore> credentials_;
  KeychainEntry entry_;
};

}  // namespace orvane
