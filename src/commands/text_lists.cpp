// Lists of texts kept as JSON under one key of the vault's settings table.
#include "commands/command_parts.h"

namespace orvane::commands {

Result<std::vector<std::string>> stored_text_list(Vault& vault, std::string_view key) {
  auto stored = vault.setting(key);
  if (!stored) return fail(stored.error());
  std::vector<std::string> values;
  if (!*stored) return values;
  try {
    Json list = Json::parse(**stored);
    if (!list.is_array()) return values;
    for (const Json& value : list) {
      if (value.is_string()) values.push_back(value.get<std::string>());
    }
  } catch (const Json::exception&) {
    // Both lists that live here turn "unreadable" into "empty" on the safe side: every
    // conversation asks before sending, and nothing found is left unmasked.
  }
  return values;
}

Status store_text_list(Vault& vault, std::string_view key, const std::vector<std::string>& values) {
  Json list = Json::array();
  for (const std::string& value : values) list.push_back(value);
  return vault.set_setting(key, list.dump());
}

}  // namespace orvane::commands
