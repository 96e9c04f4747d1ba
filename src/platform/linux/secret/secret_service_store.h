// The credential store backed by the freedesktop Secret Service (GNOME Keyring, KWallet)
// through libsecret. Items are generic secrets with the attributes `service`, `account`
// and `vault`, stored in the default collection; matching is by attributes alone, so an
// item written by another tool with the same attributes is the same item. Items in a
// locked collection are unlocked first, which may show the desktop's unlock prompt.
#pragma once

#include <memory>

#include "platform/credential_store.h"

namespace orvane {

class SecretServiceStore final : public CredentialStore {
 public:
  Outcome<void> set_secret(const CredentialItem& item, std::string_view secret) override;
  Outcome<SecretString> get_secret(const CredentialItem& item) override;
  Outcome<void> delete_secret(const CredentialItem& item) override;
  Outcome<std::vector<CredentialItem>> find_items(const std::string& service, const std::string& account) override;
};

std::shared_ptr<CredentialStore> make_secret_service_store();

}  // namespace orvane
