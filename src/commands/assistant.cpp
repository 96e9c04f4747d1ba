// The AI commands: the opt-in connection (read and set), and a request to the connected
// service with its streamed answer.
//
//   assistant_connection_get                      -> {enabled, baseUrl, model, hasKey, destination}
//   assistant_connection_set  connection          -> the same, after storing
//   assistant_send            conversationId      -> (async) {streamId, destination}
//   assistant_stream_next     streamId, after, from? -> (async) {version, received, receivedBytes,
//                                                     done, stopped, error, messageId}
//   assistant_stream_stop     streamId            -> (async) null
//
// `assistant_send` sends the conversation's history as it left the device: each user
// message's sent text, and each assistant message's text as it came in, masked again
// against the conversation's table so that nothing an answer echoed in the clear goes
// out unmasked. The answer is read as it streams; the page follows it by asking for the
// next state (`assistant_stream_next` answers as soon as there is something newer than
// `after`), which works the same over the window's bridge and the loopback HTTP bridge.
// With `from`, the `receivedBytes` of the last state the page has, `received` is only
// the text since then, so a long answer is not sent again with every piece.
// When the answer ends (complete, stopped, failed or cut off), what arrived is stored as
// an assistant message: its sent text is the answer as received, its content the answer
// with the conversation's tokens restored.
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "assistant/chat_client.h"
#include "assistant/chat_protocol.h"
#include "assistant/connection.h"
#include "commands/command_parts.h"
#include "commands/known_values.h"
#include "core/utf8.h"
#include "commands/masking_exceptions.h"
#include "vault/vault.h"

namespace orvane::commands {

namespace {

using assistant::Connection;

constexpr std::string_view kNotConnected =
    "Yapay zekâ bağlantısı kurulmamış. Ayarlar'daki “Yapay zekâ bağlantısı” bölümünden ekleyin.";
constexpr std::string_view kNothingToSend = "Bu sohbette gönderilecek mesaj yok.";
constexpr std::string_view kNoStream = "yanıt akışı bulunamadı";
constexpr std::string_view kBadOffset = "yanıt akışında böyle bir konum yok";

struct Stream {
  std::string conversation_id;
  AppState* state = nullptr;
  std::uint64_t version = 0;
  std::string received;
  bool done = false;
  bool stopped = false;
  std::optional<std::string> error;
  std::optional<std::string> message_id;
  struct Waiter {
    Reply reply;
    std::size_t from = 0;  // bytes of `received` the caller has already
  };
  std::vector<Waiter> waiters;
  std::unique_ptr<assistant::ChatStream> client;
};

using Streams = std::map<std::string, std::shared_ptr<Stream>, std::less<>>;

struct Registry {
  Streams streams;
  std::uint64_t next_id = 0;
};

Result<Connection> stored_connection(Vault& vault) {
  auto stored = vault.setting(assistant::kSettingKey);
  if (!stored) return fail(stored.error());
  if (!*stored) return Connection{};
  return assistant::from_stored_text(**stored);
}

// The `connection` argument of assistant_connection_set. `apiKey` absent or null keeps
// the stored key while the address points to the same server (scheme, host and port) and
// removes it otherwise; a text replaces it (an empty text removes it).
struct ConnectionChange {
  bool enabled = false;
  std::string base_url;
  std::string model;
  std::optional<std::string> api_key;
};

Decoded<ConnectionChange> connection_change_from_json(const Json& value) {
  if (!value.is_object()) return std::unexpected(wrong_type("nesne", value));
  ConnectionChange change;
  auto enabled = value.find("enabled");
  if (enabled == value.end() || !enabled->is_boolean()) {
    return std::unexpected(std::string("`enabled`: doğru/yanlış değeri bekleniyordu"));
  }
  change.enabled = enabled->get<bool>();
  for (auto [key, target] : {std::pair{"baseUrl", &change.base_url}, std::pair{"model", &change.model}}) {
    auto found = value.find(key);
    if (found == value.end() || found->is_null()) continue;
    if (!found->is_string()) return std::unexpected("`" + std::string(key) + "`: " + wrong_type("metin", *found));
    *target = found->get<std::string>();
  }
  if (auto key = value.find("apiKey"); key != value.end() && !key->is_null()) {
    if (!key->is_string()) return std::unexpected("`apiKey`: " + wrong_type("metin", *key));
    change.api_key = key->get<std::string>();
  }
  return change;
}

std::string trimmed(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n";
  const auto start = text.find_first_not_of(blanks);
  if (start == std::string_view::npos) return {};
  return std::string(text.substr(start, text.find_last_not_of(blanks) - start + 1));
}

Result<Json> set_connection(AppState& state, const ConnectionChange& change) {
  return state.with_vault([&](Vault& vault) -> Result<Json> {
    auto current = stored_connection(vault);
    if (!current) return fail(current.error());
    Connection next = *current;
    next.enabled = change.enabled;
    next.model = trimmed(change.model);
    next.base_url.clear();
    if (!trimmed(change.base_url).empty()) {
      auto base = assistant::check_base_url(change.base_url);
      if (!base) return fail(AppError::other(base.error()));
      next.base_url = *base;
    }
    if (change.api_key) {
      next.api_key = trimmed(*change.api_key);
    } else if (!next.api_key.empty() && !assistant::same_server(current->base_url, next.base_url)) {
      // The stored key was given for the old server: it never goes to another one unasked.
      next.api_key.clear();
    }
    if (next.enabled && (next.base_url.empty() || next.model.empty())) {
      return fail(AppError::other("Bağlantıyı açmak için sunucu adresi ve model adı gerekli."));
    }
    if (auto saved = vault.set_setting(assistant::kSettingKey, assistant::to_stored_text(next)); !saved) {
      return fail(saved.error());
    }
    return assistant::public_json(next);
  });
}

// The conversation as it is sent: what each message left (or came in) as, masked.
Result<std::vector<assistant::ChatTurn>> history(Vault& vault, std::string_view conversation) {
  auto messages = vault.conversation_messages(conversation);
  if (!messages) return fail(messages.error());
  if (messages->empty()) return fail(AppError::other(std::string(kNothingToSend)));
  auto engine = vault_masker(vault);
  if (!engine) return fail(engine.error());
  auto table = vault.mapping_table(conversation);
  if (!table) return fail(table.error());
  std::vector<assistant::ChatTurn> turns;
  std::vector<MaskEntry> added;
  for (const Message& message : *messages) {
    if (message.role == "user" && message.sent_content) {
      turns.push_back({"user", *message.sent_content});
      continue;
    }
    // An answer as it came in (or a message stored without its sent text): masked now,
    // before it goes out again. The table's values first, in whatever form the answer
    // wrote them, so each keeps its token; then detection, for anything new.
    const std::string& text = message.sent_content ? *message.sent_content : message.content;
    MaskOutcome outcome = engine->mask(mask_known_values(text, *table), *table);
    added.insert(added.end(), outcome.entries.begin(), outcome.entries.end());
    turns.push_back({message.role == "user" ? "user" : "assistant", std::move(outcome.masked)});
  }
  if (auto saved = vault.save_mask_entries(conversation, added); !saved) return fail(saved.error());
  return turns;
}

Json snapshot(const Stream& stream, std::size_t from) {
  Json out = Json::object();
  out["version"] = stream.version;
  out["received"] = valid_utf8(std::string_view(stream.received).substr(from));
  out["receivedBytes"] = stream.received.size();
  out["done"] = stream.done;
  out["stopped"] = stream.stopped;
  out["error"] = stream.error ? Json(*stream.error) : Json(nullptr);
  out["messageId"] = stream.message_id ? Json(*stream.message_id) : Json(nullptr);
  return out;
}

void notify(Registry& registry, const std::string& id, Stream& stream) {
  std::vector<Stream::Waiter> waiters = std::move(stream.waiters);
  stream.waiters.clear();
  if (waiters.empty()) return;
  std::vector<std::pair<Reply, Json>> answers;
  for (Stream::Waiter& waiter : waiters) answers.emplace_back(std::move(waiter.reply), snapshot(stream, waiter.from));
  // The last state has been handed over: the stream is finished with.
  if (stream.done) registry.streams.erase(id);
  for (auto& [reply, state] : answers) reply(Answer::success(std::move(state)));
}

// Stores what arrived as an assistant message.
void store_answer(Stream& stream) {
  if (stream.received.empty()) return;
  const std::string received = valid_utf8(stream.received);
  auto stored = stream.state->with_vault([&](Vault& vault) -> Result<std::string> {
    auto table = vault.mapping_table(stream.conversation_id);
    if (!table) return fail(table.error());
    return vault.append_message(stream.conversation_id, "assistant", MaskingEngine::unmask(received, *table),
                                received);
  });
  if (stored) {
    stream.message_id = *stored;
    return;
  }
  const std::string reason = "Yanıt saklanamadı: " + stored.error().display();
  stream.error = stream.error ? *stream.error + " " + reason : reason;
}

Result<Json> start(AppState& state, const std::shared_ptr<Registry>& registry, const std::string& conversation) {
  Connection connection;
  std::vector<assistant::ChatTurn> turns;
  auto prepared = state.with_vault([&](Vault& vault) -> Status {
    auto stored = stored_connection(vault);
    if (!stored) return fail(stored.error());
    connection = std::move(*stored);
    if (!connection.usable()) return fail(AppError::other(std::string(kNotConnected)));
    auto sent = history(vault, conversation);
    if (!sent) return fail(sent.error());
    turns = std::move(*sent);
    return {};
  });
  if (!prepared) return fail(prepared.error());

  const std::string id = "s" + std::to_string(++registry->next_id);
  auto stream = std::make_shared<Stream>();
  stream->conversation_id = conversation;
  stream->state = &state;
  std::weak_ptr<Stream> weak = stream;
  std::weak_ptr<Registry> weak_registry = registry;
  assistant::StreamCallbacks callbacks;
  callbacks.on_text = [weak, weak_registry, id](std::string_view text) {
    auto live = weak.lock();
    auto reg = weak_registry.lock();
    if (!live || !reg) return;
    live->received.append(text);
    ++live->version;
    notify(*reg, id, *live);
  };
  callbacks.on_end = [weak, weak_registry, id](const assistant::StreamEnd& end) {
    auto live = weak.lock();
    auto reg = weak_registry.lock();
    if (!live || !reg) return;
    live->stopped = end.kind == assistant::EndKind::Stopped;
    if (end.kind == assistant::EndKind::Failed) live->error = end.error;
    store_answer(*live);
    live->done = true;
    ++live->version;
    notify(*reg, id, *live);
  };
  assistant::ChatRequest request{assistant::completions_url(connection.base_url), connection.api_key,
                                 assistant::request_body(connection.model, turns, /*stream=*/true)};
  stream->client = std::make_unique<assistant::ChatStream>(std::move(request), std::move(callbacks));
  registry->streams.emplace(id, stream);
  stream->client->start();

  Json out = Json::object();
  out["streamId"] = id;
  out["destination"] = assistant::destination_label(connection);
  return out;
}

}  // namespace

void register_assistant(Dispatcher& d) {
  // The streams live as long as the command table.
  auto registry = std::make_shared<Registry>();

  d.add(Command::sync("assistant_connection_get", [](Args&) -> SyncRun {
    return [](AppState& state) {
      return on_vault(state, stored_connection, [](const Connection& c) { return assistant::public_json(c); });
    };
  }));
  d.add(Command::sync("assistant_connection_set", [](Args& a) -> SyncRun {
    ConnectionChange change = a.value<ConnectionChange>("connection", connection_change_from_json);
    return [change](AppState& state) { return set_connection(state, change); };
  }));
  // The request, its stream and the registry belong to the main loop: these three are
  // async commands, which run there (the sync ones run on the command worker).
  d.add(Command::async("assistant_send", [registry](Args& a) -> AsyncRun {
    std::string id = a.text("conversationId");
    return [registry, id](AppState& state, Reply reply) {
      auto started = start(state, registry, id);
      reply(started ? Answer::success(std::move(*started)) : Answer::error(started.error()));
    };
  }));
  d.add(Command::async("assistant_stream_next", [registry](Args& a) -> AsyncRun {
    std::string id = a.text("streamId");
    std::uint32_t after = a.u32("after");
    std::uint32_t from = a.optional_u32("from").value_or(0);
    return [registry, id, after, from](AppState&, Reply reply) {
      auto found = registry->streams.find(id);
      if (found == registry->streams.end()) return reply(Answer::error(std::string(kNoStream)));
      std::shared_ptr<Stream> stream = found->second;
      // Received text only grows, in whole characters: a `from` it never gave is refused.
      if (from > stream->received.size() || !utf8::is_char_boundary(stream->received, from)) {
        return reply(Answer::error(std::string(kBadOffset)));
      }
      stream->waiters.push_back({std::move(reply), from});
      if (stream->version > after || stream->done) notify(*registry, id, *stream);
    };
  }));
  d.add(Command::async("assistant_stream_stop", [registry](Args& a) -> AsyncRun {
    std::string id = a.text("streamId");
    return [registry, id](AppState&, Reply reply) {
      auto found = registry->streams.find(id);
      if (found != registry->streams.end() && found->second->client) found->second->client->stop();
      reply(Answer::success(null_json()));
    };
  }));
}

}  // namespace orvane::commands
