#include "vault/password_rule.h"

#include "core/utf8.h"

namespace orvane {

Status check_new_password(std::string_view password) {
  // Passwords arrive in JSON, which is well-formed UTF-8, so this is the count of code points.
  if (utf8::count(password) < kMinPasswordChars) return fail(AppError::other(std::string(kPasswordTooShortText)));
  return {};
}

}  // namespace orvane
