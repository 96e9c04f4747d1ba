// The credential store backed by the freedesktop Secret Service (GNOME Keyring, KWallet)
// through libsecret. Items are generic secrets with the attributes `service` and
// `account`, stored in the default collection; matching is by attributes alone, so an
// item written by another tool with the same attributes is the same item.
#pragma once

#include <memory>

#include "platform/credential_store.h"

namespace orvane {

class SecretServiceStore final : public CredentialStore {
 public:
  Outcome<void> set_secret(std::string_view service, std::string_view account,
                           std::string_view secret) override;
  Outcome<SecretString> get_secret(std::string_view service, std::string_view account) override;
  Outcome<void> delete_secret(std::string_view service, std::string_view account) override;
};

std::shared_ptr<CredentialStore> make_secret_service_store();

}  // namespace orvane
