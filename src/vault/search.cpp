// Searching the vault: titles and message texts, folded, inside the core. The texts are
// read conversation by conversation through the messages' index and folded as they come;
// nothing is kept beyond the current message, and a conversation's remaining messages are
// skipped once one of them holds the needle.
#include "vault/search.h"

#include "vault/sql.h"
#include "vault/vault.h"

namespace orvane {

Json to_json(const SearchHit& hit) {
  Json out = to_json(hit.conversation);
  if (hit.snippet && hit.message_id) {
    out["snippet"] = Json{{"messageId", *hit.message_id},
                          {"before", hit.snippet->before},
                          {"match", hit.snippet->match},
                          {"after", hit.snippet->after}};
  } else {
    out["snippet"] = nullptr;
  }
  return out;
}

Result<std::vector<SearchHit>> Vault::search_conversations(std::string_view query) {
  auto listed = conversations();
  if (!listed) return fail(listed.error());
  const std::string needle = search_fold(query);
  std::vector<SearchHit> hits;
  if (needle.empty()) {
    for (Conversation& conversation : *listed) hits.push_back({std::move(conversation), {}, {}});
    return hits;
  }
  sql::Statement messages(db_,
                          "SELECT id, content FROM messages WHERE conversation_id = ?1\n"
                          "             ORDER BY created_at, id");
  if (messages.error()) return fail(*messages.error());
  for (Conversation& conversation : *listed) {
    SearchHit hit{std::move(conversation), {}, {}};
    messages.reset();
    messages.bind(1, std::string_view(hit.conversation.id));
    for (;;) {
      auto row = messages.step();
      if (!row) return fail(row.error());
      if (!*row) break;
      const std::string content = messages.text(1);
      if (auto range = find_folded(content, needle)) {
        hit.message_id = messages.text(0);
        hit.snippet = make_snippet(content, *range);
        break;
      }
    }
    if (hit.snippet || find_folded(hit.conversation.title, needle)) hits.push_back(std::move(hit));
  }
  return hits;
}

}  // namespace orvane
