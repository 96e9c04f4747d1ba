/*
 * Keeps secrets in the desktop's Secret Service through blocking libsecret calls. Reading,
 * deleting and listing share look_up, which opens the connection and collects matching items into
 * a Lookup; reading and deleting then pass them through unlock before touching them. Storing skips
 * that path and uses libsecret's password call directly. GLib errors are turned into a
 * CredentialError by describe, so no GError leaves this code. Calls can wait on the bus or on a
 * user prompt, so they hold up the thread they run on.
 */
#include "platform/linux/secret/secret_service_store.h"

#include <libsecret/secret.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

constexpr const char* kVaultAttribute = "vault";

// Matching ignores the schema name, so items are found by their attributes only.
const SecretSchema* item_schema() {
  // The entry with a null name ends the attribute list. The schema is static because libsecret
  // receives a pointer to it.
  static const SecretSchema schema = {
      "org.freedesktop.Secret.Generic",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {kVaultAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// Failures of the bus itself (no session bus, no service owning the name) mean the store
// cannot be reached; a locked collection is its own kind; everything else is a failure
// of the store.
CredentialError describe(GError* error) {
  // Takes ownership of `error`, which must not be null: the message is copied out before the error
  // is freed, and the caller must not use it afterwards.
  CredentialError out;
  out.detail = error->message != nullptr ? error->message : "unknown error";
  if (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR || error->domain == G_SPAWN_ERROR) {
    out.kind = CredentialError::Kind::Unreachable;
  } else if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) {
    out.kind = CredentialError::Kind::Locked;
  } else {
    out.kind = CredentialError::Kind::Failure;
  }
  g_error_free(error);
  return out;
}

CredentialError error_of(CredentialError::Kind kind, std::string detail) { return {kind, std::move(detail)}; }

// The items found for one request, and the connection they came through.
struct Lookup {
  // Releases the whole result list, including items that were filtered out. `items` only borrows
  // pointers from `found`, so they are valid no longer than the Lookup itself.
  ~Lookup() {
    g_list_free_full(found, g_object_unref);
    if (service != nullptr) g_object_unref(service);
  }
  SecretService* service = nullptr;
  GList* found = nullptr;
  std::vector<SecretItem*> items;  // the matches among `found`
};

// The caller owns the returned reference. The session is opened along with the connection because
// secret values travel through it.
std::expected<SecretService*, CredentialError> connect() {
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (error != nullptr) {
    if (service != nullptr) g_object_unref(service);
    return std::unexpected(describe(error));
  }
  // A null service without an error is still reported, so a successful result is never null.
  if (service == nullptr) return std::unexpected(error_of(CredentialError::Kind::Unreachable, "no service"));
  return service;
}

// The items matching the item's attributes (NoEntry when there are none). An item
// without a vault id matches only items that carry no vault attribute at all (the first
// release's single item), never a per-vault one, unless `any_vault` asks for all of them.
std::expected<void, CredentialError> look_up(const CredentialItem& item, Lookup& out, bool any_vault = false) {
  auto service = connect();
  if (!service) return std::unexpected(service.error());
  // Stored in `out` at once, so that each return below leaves the release to the Lookup's
  // destructor.
  out.service = *service;
  // The table has no free functions and only borrows its strings, which `item` keeps alive during
  // the search. The const casts merely fit GLib's signature; nothing is written through them.
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(item.service.c_str()));
  g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(item.account.c_str()));
  if (!item.vault.empty()) {
    g_hash_table_insert(attributes, const_cast<char*>(kVaultAttribute), const_cast<char*>(item.vault.c_str()));
  }
  GError* error = nullptr;
  // Without the ALL flag libsecret returns at most one match, which could be a per-vault item that
  // the filter below drops while the wanted one goes unseen. The flags ask for neither unlocking
  // nor loading, so callers do both themselves.
  out.found = secret_service_search_sync(out.service, item_schema(), attributes, SECRET_SEARCH_ALL, nullptr, &error);
  g_hash_table_unref(attributes);
  if (error != nullptr) return std::unexpected(describe(error));
  for (GList* at = out.found; at != nullptr; at = at->next) {
    auto* found = static_cast<SecretItem*>(at->data);
    // The store returns items that have at least the requested attributes. A search for service
    // and account alone finds both an item without a vault and one with vault "a"; this test keeps
    // only the first.
    if (item.vault.empty() && !any_vault) {
      GHashTable* has = secret_item_get_attributes(found);
      const bool per_vault = g_hash_table_contains(has, kVaultAttribute);
      g_hash_table_unref(has);
      if (per_vault) continue;
    }
    out.items.push_back(found);
  }
  if (out.items.empty()) return std::unexpected(error_of(CredentialError::Kind::NoEntry, "no matching item"));
  return {};
}

// Unlocks the locked ones among the items; the Secret Service may prompt the user. A
// dismissed prompt leaves them locked.
std::expected<void, CredentialError> unlock(SecretService* service, const std::vector<SecretItem*>& items) {
  GList* locked = nullptr;
  for (SecretItem* item : items) {
    if (secret_item_get_locked(item)) locked = g_list_append(locked, item);
  }
  if (locked == nullptr) return {};
  GError* error = nullptr;
  GList* unlocked = nullptr;
  secret_service_unlock_sync(service, locked, nullptr, &unlocked, &error);
  const guint wanted = g_list_length(locked);
  // Success is judged by count: with three locked items and two unlocked, the result is Locked
  // even though no GError was set.
  const guint got = g_list_length(unlocked);
  // The two lists differ in ownership: `locked` borrows the caller's items, so only its nodes are
  // freed, while `unlocked` carries references of its own.
  g_list_free(locked);
  g_list_free_full(unlocked, g_object_unref);
  if (error != nullptr) return std::unexpected(describe(error));
  if (got < wanted) return std::unexpected(error_of(CredentialError::Kind::Locked, "unlock prompt dismissed"));
  return {};
}

}  // namespace

CredentialStore::Outcome<void> SecretServiceStore::set_secret(const CredentialItem& item, std::string_view secret) {
  const std::string label = item.service + " / " + item.account + (item.vault.empty() ? "" : " / " + item.vault);
  // A string_view need not end in a null character, which the C call requires. The copy is a
  // SecretString so that it is wiped on release.
  SecretString secret_text(secret);
  GError* error = nullptr;
  gboolean stored = FALSE;
  // An item without a vault must be stored with no vault attribute at all. An empty one would
  // still count as present in look_up, and the item would not be found again under an empty vault.
  if (item.vault.empty()) {
    stored = secret_password_store_sync(item_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret_text.c_str(),
                                        nullptr, &error, "service", item.service.c_str(), "account",
                                        item.account.c_str(), nullptr);
  } else {
    stored = secret_password_store_sync(item_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret_text.c_str(),
                                        nullptr, &error, "service", item.service.c_str(), "account",
                                        item.account.c_str(), kVaultAttribute, item.vault.c_str(), nullptr);
  }
  if (error != nullptr) return std::unexpected(describe(error));
  if (!stored) return std::unexpected(error_of(CredentialError::Kind::Failure, "item not stored"));
  return {};
}

CredentialStore::Outcome<SecretString> SecretServiceStore::get_secret(const CredentialItem& item) {
  Lookup matches;
  if (auto found = look_up(item, matches); !found) return std::unexpected(found.error());
  // look_up succeeds only with at least one match, so `front` is valid. When several match, only
  // the first is unlocked and read.
  SecretItem* chosen = matches.items.front();
  if (auto opened = unlock(matches.service, {chosen}); !opened) return std::unexpected(opened.error());
  GError* error = nullptr;
  if (!secret_item_load_secret_sync(chosen, nullptr, &error)) {
    if (error != nullptr) return std::unexpected(describe(error));
    return std::unexpected(error_of(CredentialError::Kind::Failure, "secret not loaded"));
  }
  SecretValue* value = secret_item_get_secret(chosen);
  if (value == nullptr) return std::unexpected(error_of(CredentialError::Kind::Locked, "secret not available"));
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  // The bytes belong to `value`, so they are copied before its reference is dropped. The explicit
  // length keeps any null characters inside the secret.
  SecretString secret{std::string_view(bytes, length)};
  secret_value_unref(value);  // the value cleanses its copy when the last reference goes
  return secret;
}

CredentialStore::Outcome<void> SecretServiceStore::delete_secret(const CredentialItem& item) {
  Lookup matches;
  if (auto found = look_up(item, matches); !found) return std::unexpected(found.error());
  // All matches are unlocked before the first is deleted, so a dismissed prompt leaves every item
  // in place. A failure in the loop below ends it, and items already deleted stay deleted.
  if (auto opened = unlock(matches.service, matches.items); !opened) return std::unexpected(opened.error());
  for (SecretItem* found : matches.items) {
    GError* error = nullptr;
    if (!secret_item_delete_sync(found, nullptr, &error)) {
      if (error != nullptr) return std::unexpected(describe(error));
      return std::unexpected(error_of(CredentialError::Kind::Failure, "item not deleted"));
    }
  }
  return {};
}

CredentialStore::Outcome<std::vector<CredentialItem>> SecretServiceStore::find_items(const std::string& service,
                                                                                     const std::string& account) {
  Lookup matches;
  // An empty vault with `any_vault` set searches by service and account and keeps every match,
  // with or without a vault attribute.
  if (auto found = look_up(CredentialItem{service, account, {}}, matches, /*any_vault=*/true); !found) {
    // For a listing, no match is an ordinary result, so only this kind of error becomes an empty
    // list.
    if (found.error().kind == CredentialError::Kind::NoEntry) return std::vector<CredentialItem>{};
    return std::unexpected(found.error());
  }
  std::vector<CredentialItem> items;
  for (SecretItem* found : matches.items) {
    CredentialItem item{service, account, {}};
    GHashTable* has = secret_item_get_attributes(found);
    if (const auto* vault = static_cast<const char*>(g_hash_table_lookup(has, kVaultAttribute)); vault != nullptr) {
      // The looked-up string belongs to the table and is copied before the table is released.
      item.vault = vault;
    }
    g_hash_table_unref(has);
    items.push_back(std::move(item));
  }
  return items;
}

// Creating the store contacts nothing; the connection is requested anew inside each operation that
// needs one.
std::shared_ptr<CredentialStore> make_secret_service_store() {
  return std::make_shared<SecretServiceStore>();
}

}  // namespace orvane
