// The Secret Service item that holds the vault key in keychain mode, named after the
// program's identity. The shells hand it to the command layer.
#pragma once

#include <string>

#include "app/config/identity.h"
#include "vault/key_store.h"

namespace orvane::config {

inline KeychainEntry keychain_entry() {
  return {std::string(kKeychainService), std::string(kKeychainAccount)};
}

}  // namespace orvane::config
