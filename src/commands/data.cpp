// The data and masking commands: conversations, messages, the dictionary, the masking
// settings, and masking itself (preview, commit, unmask, the mapping table). Each runs
// under the state lock for its whole length, on the open vault.
#include "commands/command_parts.h"
#include "commands/masking_exceptions.h"
#include "commands/message_page_request.h"
#include "commands/repeatable.h"
#include "masking/kinds_json.h"
#include "vault/vault.h"

namespace orvane::commands {

namespace {

// The `request` argument of the two masking commands.
struct MaskRequest {
  std::optional<std::string> conversation_id;  // absent and null both mean none
  std::string text;
};

// Decodes by hand so that each failure names the key at fault. `conversationId` is checked before
// `text`, so a request wrong in both reports the identifier. An empty `text` is accepted; a
// missing or null one is an error.
Decoded<MaskRequest> mask_request_from_json(const Json& value) {
  if (!value.is_object()) return std::unexpected(wrong_type("nesne", value));
  MaskRequest request;
  // A null identifier skips the block and leaves the field unset, just as a missing key does; a
  // number or an object is refused.
  if (auto id = value.find("conversationId"); id != value.end() && !id->is_null()) {
    if (!id->is_string()) return std::unexpected("`conversationId`: " + wrong_type("metin", *id));
    request.conversation_id = id->get<std::string>();
  }
  auto text = value.find("text");
  if (text == value.end()) return std::unexpected(std::string("`text` anahtarı eksik"));
  if (!text->is_string()) return std::unexpected("`text`: " + wrong_type("metin", *text));
  request.text = text->get<std::string>();
  return request;
}


// Keeps the order of the items and picks the `to_json` overload by element type. An empty vector
// gives an empty array, not null.
template <class T>
Json list_json(const std::vector<T>& items) {
  Json out = Json::array();
  for (const T& item : items) out.push_back(to_json(item));
  return out;
}


// DictionaryItem list: {"value", "kind"} per entry.
Json dictionary_json(const std::vector<DictEntry>& entries) {
  Json out = Json::array();
  for (const DictEntry& entry : entries) {
    Json item = Json::object();
    item["value"] = entry.value;
    item["kind"] = Json(entry.kind);
    out.push_back(std::move(item));
  }
  return out;
}


// Masks against a local table and makes no call that stores the result, so whatever masking
// changes in that table is dropped on return. Repeating a preview therefore leaves the
// conversation as it was.
Result<Json> masking_preview(AppState& state, const MaskRequest& request) {
  return state.with_vault([&](Vault& vault) -> Result<Json> {
    auto engine = vault_masker(vault);
    if (!engine) return fail(engine.error());
    // Stays empty when the request names no conversation, so masking then starts without earlier
    // mappings.
    MappingTable table;
    if (request.conversation_id) {
      auto stored = vault.mapping_table(*request.conversation_id);
      if (!stored) return fail(stored.error());
      table = std::move(*stored);
    }
    MaskOutcome outcome = engine->mask(request.text, table);
    return preview_json(outcome.masked, outcome.replaced, table);
  });
}

// Masks a text and stores the message with its mapping entries in one vault call. The steps are
// ordered so that a repeated request is answered first, masking comes next, and storing is last; a
// failure on the way returns before anything is committed.
Result<Json> masking_commit(AppState& state, const MaskRequest& request, const std::optional<std::string>& request_id) {
  // Checked before the vault is looked at: this is the answer even when it is locked.
  if (!request.conversation_id) return fail(AppError::other("sohbet kimliği gerekli"));
  const std::string& conversation = *request.conversation_id;
  return state.with_vault([&](Vault& vault) -> Result<Json> {
    auto earlier = earlier_answer(vault, request_id);
    if (!earlier) return fail(earlier.error());
    // The outer dereference is the Result and the inner one the optional answer. When an answer is
    // present it is returned as it is, so a repeated request neither masks again nor adds a second
    // message.
    if (*earlier) return std::move(**earlier);
    auto engine = vault_masker(vault);
    if (!engine) return fail(engine.error());
    auto table = vault.mapping_table(conversation);
    if (!table) return fail(table.error());
    MaskOutcome outcome = engine->mask(request.text, *table);
    Json answer = preview_json(outcome.masked, outcome.replaced, *table);
    // Serialized before the commit because the text is passed into it. It therefore lacks
    // `messageId`, which is known only once the commit returns and is added to the live answer
    // below.
    const std::string answer_text = answer.dump();
    // `masked` records whether masking was switched on, not whether anything was found: with the
    // engine enabled, a text with zero replacements is still stored as masked.
    MessageMeta meta{.delivery = "stored", .masked = engine->engine().enabled()};
    auto message = vault.commit_masked_message(conversation, request.text, outcome.masked, outcome.entries,
                                               with_request(meta, request_id, answer_text));
    if (!message) return fail(message.error());
    answer["messageId"] = *message;
    return answer;
  });
}

// A sync command whose binder reads nothing.
template <class Run>
Command plain(std::string name, Run run) {
  return Command::sync(std::move(name), [run](Args&) -> SyncRun {
    return [run](AppState& state) { return run(state); };
  });
}

}  // namespace

Json entries_json(const std::vector<MaskEntry>& entries) {
  Json out = Json::array();
  for (const MaskEntry& entry : entries) out.push_back(Json(entry));
  return out;
}

// `replaced` belongs to this one text while `entries` covers the table, so the two need not agree:
// one replacement in a conversation with five mappings gives `replaced` 1 and five entries.
Json preview_json(std::string_view masked, std::size_t replaced, const MappingTable& table) {
  Json preview = Json::object();
  preview["masked"] = masked;
  preview["replaced"] = replaced;
  preview["entries"] = entries_json(table.entries());
  return preview;
}

// Each command with arguments is registered in two steps. The binder reads and checks them without
// touching the state, then returns a runner that owns copies of them. Inside a runner the vault
// lambdas may capture by reference, because the vault call finishes before the runner returns.
void register_data(Dispatcher& d) {
  d.add(plain("conversation_list", [](AppState& state) {
    // The element type is spelled out because a bare template name cannot be deduced as the
    // converter argument.
    return on_vault(state, [](Vault& v) { return v.conversations(); }, list_json<Conversation>);
  }));
  d.add(Command::sync("conversation_create", [](Args& a) -> SyncRun {
    std::string title = a.text("title");
    return [title](AppState& state) {
      return on_vault(state, [&](Vault& v) { return v.create_conversation(title); });
    };
  }));
  d.add(Command::sync("conversation_rename", [](Args& a) -> SyncRun {
    std::string id = a.text("conversationId");
    std::string title = a.text("title");
    return [id, title](AppState& state) {
      return on_vault(state, [&](Vault& v) { return v.rename_conversation(id, title); });
    };
  }));
  d.add(Command::sync("conversation_delete", [](Args& a) -> SyncRun {
    std::string id = a.text("conversationId");
    return [id](AppState& state) {
      return on_vault(state, [&](Vault& v) { return v.delete_conversation(id); });
    };
  }));
  d.add(Command::sync("message_list", [](Args& a) -> SyncRun {
    std::string id = a.text("conversationId");
    // The shape of the answer depends on this argument: without it the page gets an array, with it
    // whatever `to_json` makes of a MessagePage. Callers of the two forms cannot share a parser.
    auto page = a.optional_value<MessagePageRequest>("page", message_page_request_from_json);
    return [id, page](AppState& state) {
      // Without a page: every message, oldest first, as a plain list.
      if (!page) {
        return on_vault(state, [&](Vault& v) { return v.conversation_messages(id); }, list_json<Message>);
      }
      return on_vault(state, [&](Vault& v) { return v.message_page(id, page->limit, page->before); },
                      [](const MessagePage& answer) { return to_json(answer); });
    };
  }));
  d.add(Command::sync("message_append", [](Args& a) -> SyncRun {
    std::string id = a.text("conversationId");
    std::string role = a.text("role");
    std::string content = a.text("content");
    std::optional<std::string> sent = a.optional_text("sentContent");
    std::optional<std::string> request_id = request_id_arg(a);
    return [id, role, content, sent, request_id](AppState& state) {
      // Uses `with_vault` directly instead of `on_vault`, since an earlier answer is already JSON
      // and has to leave before the append is tried.
      return state.with_vault([&](Vault& v) -> Result<Json> {
        auto earlier = earlier_answer(v, request_id);
        if (!earlier) return fail(earlier.error());
        if (*earlier) return std::move(**earlier);
        // Keeps an absent `sentContent` apart from an empty one: absent leaves the view unset,
        // while "" gives a view of length zero. The view points into the string the runner owns,
        // so it stays valid through the append.
        std::optional<std::string_view> sent_view;
        if (sent) sent_view = *sent;
        // A user message stored here was not masked by the core; an answer stored here
        // was pasted in by the user.
        MessageMeta meta = role == "user" ? MessageMeta{.delivery = "stored", .masked = false}
                                          : MessageMeta{.delivery = "pasted"};
        // The answer is the message's identifier, which the row holds itself.
        if (request_id) meta.request_id = *request_id;
        auto stored = v.append_message(id, role, content, sent_view, meta);
        if (!stored) return fail(stored.error());
        return Json(*stored);
      });
    };
  }));
  d.add(Command::sync("message_mark_copied", [](Args& a) -> SyncRun {
    std::string id = a.text("messageId");
    return [id](AppState& state) { return on_vault(state, [&](Vault& v) { return v.mark_copied(id); }); };
  }));
  d.add(plain("dictionary_list", [](AppState& state) {
    return on_vault(state, [](Vault& v) { return v.dictionary(); }, dictionary_json);
  }));
  d.add(Command::sync("dictionary_add", [](Args& a) -> SyncRun {
    std::string value = a.text("value");
    EntityKind kind = a.value<EntityKind>("kind", entity_kind_from_json);
    return [value, kind](AppState& state) {
      return on_vault(state, [&](Vault& v) { return v.add_dictionary_entry(value, kind); });
    };
  }));
  d.add(Command::sync("dictionary_remove", [](Args& a) -> SyncRun {
    std::string value = a.text("value");
    return [value](AppState& state) {
      // Removal goes by value alone; the kind given when the entry was added plays no part.
      return on_vault(state, [&](Vault& v) { return v.remove_dictionary_entry(value); });
    };
  }));
  d.add(Command::sync("dictionary_add_many", [](Args& a) -> SyncRun {
    auto entries = a.value<std::vector<DictEntry>>(
        "entries", [](const Json& value) { return dict_entries_from_json(value, "entries"); });
    return [entries](AppState& state) {
      return on_vault(state, [&](Vault& v) { return v.add_dictionary_entries(entries); },
                      [&](std::size_t added) {
                        // Both counts refer to the list that was sent: five entries of which three
                        // were added give `added` 3 and `skipped` 2. The subtraction is unsigned,
                        // so it relies on `added` not exceeding the list's length.
                        return Json{{"added", added}, {"skipped", entries.size() - added}};
                      });
    };
  }));
  d.add(Command::sync("conversation_search", [](Args& a) -> SyncRun {
    std::string query = a.text("query");
    return [query](AppState& state) {
      return on_vault(state, [&](Vault& v) { return v.search_conversations(query); }, list_json<SearchHit>);
    };
  }));
  d.add(plain("masking_settings_get", [](AppState& state) {
    return on_vault(state, [](Vault& v) { return v.masking_settings(); },
                    [](const MaskingSettings& settings) { return to_json(settings); });
  }));
  d.add(Command::sync("masking_settings_set", [](Args& a) -> SyncRun {
    MaskingSettings settings = a.value<MaskingSettings>("settings", masking_settings_from_json);
    return [settings](AppState& state) {
      // Hands over the complete decoded settings object rather than single changed fields.
      return on_vault(state, [&](Vault& v) { return v.set_masking_settings(settings); });
    };
  }));
  d.add(Command::sync("masking_preview", [](Args& a) -> SyncRun {
    MaskRequest request = a.value<MaskRequest>("request", mask_request_from_json);
    return [request](AppState& state) { return masking_preview(state, request); };
  }));
  d.add(Command::sync("masking_commit", [](Args& a) -> SyncRun {
    MaskRequest request = a.value<MaskRequest>("request", mask_request_from_json);
    // Read in the binder along with the request and carried beside it, because MaskRequest is
    // shared with the preview, which has no use for a request identifier.
    std::optional<std::string> request_id = request_id_arg(a);
    return [request, request_id](AppState& state) { return masking_commit(state, request, request_id); };
  }));
  d.add(Command::sync("masking_unmask", [](Args& a) -> SyncRun {
    std::string id = a.text("conversationId");
    std::string text = a.text("text");
    return [id, text](AppState& state) {
      // Only the table is fetched by the operation; the unmasking itself happens in the converter,
      // which `on_vault` still runs inside the vault call. The restored text is returned and not
      // stored.
      return on_vault(state, [&](Vault& v) { return v.mapping_table(id); },
                      [&](const MappingTable& table) { return Json(MaskingEngine::unmask(text, table)); });
    };
  }));
  d.add(Command::sync("mapping_table", [](Args& a) -> SyncRun {
    std::string id = a.text("conversationId");
    return [id](AppState& state) {
      // Gives the same entry list that a preview carries under `entries`, here as the bare array.
      return on_vault(state, [&](Vault& v) { return v.mapping_table(id); },
                      [](const MappingTable& table) { return entries_json(table.entries()); });
    };
  }));
}

}  // namespace orvane::commands
