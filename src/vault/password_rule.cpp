#include "vault/password_rule.h"

#include "core/utf8.h"

namespace orvane {

std::size_t password_chars(std::string_view password) {
  return utf8::count(password);
}

Status check_new_password(std::string_view password) {
  if (password_chars(password) < kMinPasswordChars) return fail(AppError::other(std::string(kPasswordTooShortText)));
  return {};
}

}  // namespace orvane
