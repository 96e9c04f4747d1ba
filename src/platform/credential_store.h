// The operating system's credential store, seen from the core.
//
// One generic secret per item (service, account and vault id). The core uses it for the
// vault key of a vault without a master password, and lists a service's items to find
// every copy of a key, whichever id it was written under. Implementations live under
// platform/<os>/; tests may substitute their own to inject faults the real store cannot
// produce on demand.
//
// Secrets cross this interface in SecretString (core/secret.h), whose storage is
// overwritten with zeros when released. Errors say what kind of failure it was, with the store's text beside.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/secret.h"

namespace orvane {

// One item of the store: the program's service and account, and the vault it belongs
// to. Every vault has its own item, so vaults in different data directories never
// overwrite each other's key. An empty `vault` names the single item the first release
// wrote, which carries no vault attribute (it is looked for only to move it to the
// per-vault form).
struct CredentialItem {
  std::string service;
  std::string account;
  std::string vault;
};

// Why the store did not do what was asked. `detail` is the store's own text (English,
// for the diagnostic log); users read the sentence the key store makes of `kind`.
struct CredentialError {
  enum class Kind {
    NoEntry,      // the store holds no such item
    Unreachable,  // no Secret Service on the session bus, or no session bus at all
    Locked,       // the item's collection is locked and was not unlocked (prompt dismissed)
    Failure,      // the store was reached and failed the request
  };
  Kind kind = Kind::Failure;
  std::string detail;
};

class CredentialStore {
 public:
  template <class T>
  using Outcome = std::expected<T, CredentialError>;

  virtual ~CredentialStore() = default;

  // Stores `secret` as the item, replacing an earlier one with the same attributes.
  virtual Outcome<void> set_secret(const CredentialItem& item, std::string_view secret) = 0;
  // Reads the item's secret; NoEntry when there is none.
  virtual Outcome<SecretString> get_secret(const CredentialItem& item) = 0;
  // Deletes the item; NoEntry when there was none.
  virtual Outcome<void> delete_secret(const CredentialItem& item) = 0;
  // Every item with this service and account, whatever its vault id (an empty `vault`
  // for an item without one); an empty list when there is none. The secrets are not read.
  virtual Outcome<std::vector<CredentialItem>> find_items(const std::string& service, const std::string& account) = 0;
};

}  // namespace orvane
