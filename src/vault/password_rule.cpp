#include "vault/password_rule.h"

namespace orvane {

std::size_t password_chars(std::string_view password) {
  std::size_t count = 0;
  // Every code point has exactly one byte that is not a continuation byte (10xxxxxx).
  for (char c : password) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

Status check_new_password(std::string_view password) {
  if (password_chars(password) < kMinPasswordChars) return fail(AppError::other(std::string(kPasswordTooShortText)));
  return {};
}

}  // namespace orvane
