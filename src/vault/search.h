// What a search of the vault answers: the conversations that match, newest change first.
#pragma once

#include <optional>
#include <string>

#include "core/json.h"
#include "vault/records.h"
#include "vault/search_text.h"

namespace orvane {

// A conversation whose title or messages hold the search text, with the excerpt around
// the first hit in its messages (oldest first); no excerpt when only the title matches.
// JSON keys, in order: id, title, locality, updatedAt, snippet (null, or messageId,
// before, match, after).
struct SearchHit {
  Conversation conversation;
  std::optional<std::string> message_id;
  std::optional<Snippet> snippet;
};

Json to_json(const SearchHit& hit);

}  // namespace orvane
