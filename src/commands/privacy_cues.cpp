// The commands behind the page's privacy cues: whether a conversation shows the preview
// before each send ("Bu sohbette bir daha sorma" turns it off for that conversation only),
// and how many personal values a text holds, found without storing anything (for a message
// that left unmasked).
#include <algorithm>
#include <memory>

#include "commands/command_parts.h"
#include "commands/masking_exceptions.h"
#include "vault/vault.h"

namespace orvane::commands {

namespace {

// The identifiers of the conversations that send without a preview, as a JSON list.
constexpr std::string_view kNoPreviewKey = "conversations_without_preview";

Result<std::vector<std::string>> conversations_without_preview(Vault& vault) {
  return stored_text_list(vault, kNoPreviewKey);
}

Result<Json> preferences(Vault& vault, const std::string& conversation) {
  auto ids = conversations_without_preview(vault);
  if (!ids) return fail(ids.error());
  Json out = Json::object();
  out["askBeforeSend"] = std::ranges::find(*ids, conversation) == ids->end();
  return out;
}

// Stores the choice for an existing conversation; the list keeps only conversations that
// still exist, so deleted ones leave nothing behind.
Status set_ask_before_send(Vault& vault, const std::string& conversation, bool ask) {
  auto conversations = vault.conversations();
  if (!conversations) return fail(conversations.error());
  const auto exists = [&](const std::string& id) {
    return std::ranges::any_of(*conversations, [&](const Conversation& c) { return c.id == id; });
  };
  if (!exists(conversation)) return fail(AppError::conversation_not_found());
  auto ids = conversations_without_preview(vault);
  if (!ids) return fail(ids.error());
  std::vector<std::string> kept;
  for (const std::string& id : *ids) {
    if (id != conversation && exists(id)) kept.push_back(id);
  }
  if (!ask) kept.push_back(conversation);
  return store_text_list(vault, kNoPreviewKey, kept);
}

// The personal values the detector finds in a text with the stored rules and dictionary,
// whether or not masking is switched on.
Result<Json> count_personal_values(Vault& vault, const std::string& text) {
  auto engine = vault.masking_engine();
  if (!engine) return fail(engine.error());
  auto exceptions = masking_exceptions(vault);
  if (!exceptions) return fail(exceptions.error());
  // The vault's kept engine while masking is on; while it is off that engine finds
  // nothing, so one of the same rules is built for the count.
  std::shared_ptr<const MaskingEngine> rules = *engine;
  if (!rules->enabled()) {
    rules = std::make_shared<const MaskingEngine>(rules->dictionary(), rules->enabled_kinds(), true);
  }
  const ExceptionMasker detector(std::move(rules), *exceptions);
  Json out = Json::object();
  out["count"] = detector.detect(text).size();
  return out;
}

}  // namespace

void register_privacy_cues(Dispatcher& d) {
  d.add(Command::sync("conversation_prefs_get", [](Args& a) -> SyncRun {
    std::string id = a.text("conversationId");
    return [id](AppState& state) {
      return state.with_vault([&](Vault& v) { return preferences(v, id); });
    };
  }));
  d.add(Command::sync("conversation_prefs_set", [](Args& a) -> SyncRun {
    std::string id = a.text("conversationId");
    bool ask = a.boolean("askBeforeSend");
    return [id, ask](AppState& state) {
      return on_vault(state, [&](Vault& v) { return set_ask_before_send(v, id, ask); });
    };
  }));
  d.add(Command::sync("masking_count", [](Args& a) -> SyncRun {
    std::string text = a.text("text");
    return [text](AppState& state) {
      return state.with_vault([&](Vault& v) { return count_personal_values(v, text); });
    };
  }));
}

}  // namespace orvane::commands
