#include "core/wipe.h"

#include <alloca.h>
#include <string.h>

namespace orvane {

void wipe(std::string& text) {
  // explicit_bzero is never optimised away; the whole buffer is cleared, since growing
  // the text may have left bytes past its current end.
  explicit_bzero(text.data(), text.capacity());
  text.clear();
}

void wipe(Json& value) {
  // Nesting is bounded by kMaxJsonDepth for everything read from a request.
  if (value.is_string()) {
    wipe(value.get_ref<std::string&>());
  } else if (value.is_array()) {
    for (Json& item : value) wipe(item);
  } else if (value.is_object()) {
    for (auto& [key, item] : value.items()) {
      auto& stored_key = const_cast<std::string&>(key);
      explicit_bzero(stored_key.data(), stored_key.capacity());
      wipe(item);
    }
  }
  value = nullptr;
}

// Not inlined, so the area lies below the caller's frame.
[[gnu::noinline]] void scrub_stack(std::size_t bytes) {
  auto* area = static_cast<char*>(alloca(bytes));
  explicit_bzero(area, bytes);
}

}  // namespace orvane
