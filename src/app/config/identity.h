// The program's identity and fixed configuration. Everything here is set at build time;
// nothing is read from a file at run time.
#pragma once

#include <string_view>

namespace orvane::config {

inline constexpr std::string_view kProductName = "Orvane AI Masaüstü";
inline constexpr std::string_view kVersion = "0.1.2";
inline constexpr std::string_view kPackageName = "orvane-ai-masaustu";
inline constexpr std::string_view kDescription = "Orvane AI Masaüstü \u2014 yerel-öncelikli hukuk asistanı";

// Reverse-DNS application identifier; the per-user data directory is named after it.
inline constexpr std::string_view kApplicationId = "com.orvane.masaustu";
// The credential-store service of the vault key: the vendor's prefix plus ".kasa".
inline constexpr std::string_view kKeychainService = "com.orvane.kasa";
inline constexpr std::string_view kKeychainAccount = "vault-key";

// Window `main`.
inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kWindowBackground = "#f5f9f8";

// Content security policy of the page. `connect-src` names only the command bridge:
// the window's `ipc:` scheme and, for `orvane serve`, the page's own origin ('self').
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data:; font-src 'self' data:; connect-src ipc: 'self'; "
    "object-src 'none'; frame-src 'none'; base-uri 'none'; form-action 'none'";

}  // namespace orvane::config
