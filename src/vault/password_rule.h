// The one rule for a new master password, applied wherever a password is set (vault
// creation and password change). The page mirrors the same count and shows this text.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/app_error.h"

namespace orvane {

// Characters are counted as Unicode code points: what the page counts with
// `Array.from(text).length`. (User-perceived characters would make the count depend on
// each side's Unicode segmentation tables; code points are the same everywhere.)
inline constexpr std::size_t kMinPasswordChars = 8;
inline constexpr std::string_view kPasswordTooShortText = "Parola en az 8 karakter olmalı.";

// Other(kPasswordTooShortText) when the password is shorter than the minimum.
Status check_new_password(std::string_view password);

}  // namespace orvane
