// The `page` argument of message_list: how many of the newest messages to answer, and
// optionally the oldest message the page already has, to answer the ones before it.
#pragma once

#include <cstddef>
#include <optional>

#include "core/args.h"
#include "vault/message_page.h"

namespace orvane::commands {

// The most messages one page answers: enough for any screen, small enough to stay quick.
inline constexpr std::size_t kMaxPageLimit = 500;

struct MessagePageRequest {
  std::size_t limit = 0;
  std::optional<MessageCursor> before;
};

// {"limit": 1…kMaxPageLimit, "before"?: {"createdAt", "id"}}.
Decoded<MessagePageRequest> message_page_request_from_json(const Json& value);

}  // namespace orvane::commands
