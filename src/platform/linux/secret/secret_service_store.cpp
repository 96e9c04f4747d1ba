#include "platform/linux/secret/secret_service_store.h"

#include <libsecret/secret.h>

#include <string>

namespace orvane {
namespace {

// Matching ignores the schema name, so items are found by their two attributes only.
const SecretSchema* item_schema() {
  static const SecretSchema schema = {
      "org.freedesktop.Secret.Generic",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// Failures of the bus itself (no session bus, no service owning the name) mean the store
// cannot be reached; everything else is a failure of the store.
std::string describe(GError* error) {
  std::string detail = error->message != nullptr ? error->message : "unknown error";
  const bool unreachable = error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR ||
                           error->domain == G_SPAWN_ERROR;
  std::string text(unreachable ? kStoreUnreachablePrefix : kStoreFailurePrefix);
  text += detail;
  g_error_free(error);
  return text;
}

}  // namespace

CredentialStore::Outcome<void> SecretServiceStore::set_secret(std::string_view service,
                                                              std::string_view account,
                                                              std::string_view secret) {
  const std::string service_text(service);
  const std::string account_text(account);
  const std::string label = service_text + " / " + account_text;
  SecretString secret_text(secret);
  GError* error = nullptr;
  const gboolean stored = secret_password_store_sync(
      item_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret_text.c_str(), nullptr, &error,
      "service", service_text.c_str(), "account", account_text.c_str(), nullptr);
  if (error != nullptr) return std::unexpected(describe(error));
  if (!stored) return std::unexpected(std::string(kStoreFailurePrefix) + "item not stored");
  return {};
}

CredentialStore::Outcome<SecretString> SecretServiceStore::get_secret(std::string_view service,
                                                                      std::string_view account) {
  const std::string service_text(service);
  const std::string account_text(account);
  GError* error = nullptr;
  gchar* found = secret_password_lookup_nonpageable_sync(item_schema(), nullptr, &error, "service",
                                                         service_text.c_str(), "account",
                                                         account_text.c_str(), nullptr);
  if (error != nullptr) {
    if (found != nullptr) secret_password_free(found);
    return std::unexpected(describe(error));
  }
  if (found == nullptr) return std::unexpected(std::string(kNoEntryText));
  SecretString secret{std::string_view(found)};
  secret_password_free(found);  // cleanses the store's copy
  return secret;
}

CredentialStore::Outcome<void> SecretServiceStore::delete_secret(std::string_view service,
                                                                 std::string_view account) {
  const std::string service_text(service);
  const std::string account_text(account);
  GError* error = nullptr;
  const gboolean removed = secret_password_clear_sync(item_schema(), nullptr, &error, "service",
                                                      service_text.c_str(), "account",
                                                      account_text.c_str(), nullptr);
  if (error != nullptr) return std::unexpected(describe(error));
  if (!removed) return std::unexpected(std::string(kNoEntryText));
  return {};
}

std::shared_ptr<CredentialStore> make_secret_service_store() {
  return std::make_shared<SecretServiceStore>();
}

}  // namespace orvane
