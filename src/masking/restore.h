// Restoring an answer: the conversation's tokens turned back into their real values in the
// forms models write them. A token is found as issued ("[KİŞİ_1]"), with its label in
// other capitals or without Turkish letters ("[Kişi_1]", "[KISI_1]": labels compare by
// `ascii_fold`), with a space for the underscore ("[KİŞİ 1]"), escaped for Markdown
// ("\[KİŞİ\_1\]") or without its brackets ("KİŞİ_1"). A variant is restored only when it
// names exactly one value of this conversation's table; the others of a known label are
// counted and left as written. The suffixes after an apostrophe are spelled again for the
// value (see `reinflect`).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "masking/engine.h"

namespace orvane {

struct Restored {
  std::string text;
  std::size_t unknown = 0;  // token-shaped texts of a known label that name no value
};

Restored restore(std::string_view text, const MappingTable& table);

}  // namespace orvane
