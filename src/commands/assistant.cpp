// The AI commands: the opt-in connection (read and set), and a request to the connected
// service with its streamed answer.
//
//   assistant_connection_get                      -> {enabled, baseUrl, model, hasKey, destination}
//   assistant_connection_set  connection          -> the same, after storing
//   assistant_send            conversationId, mode?, requestId? -> (async) {streamId, destination}
//   assistant_context         conversationId, pending? -> {messages, leftOut, tokens, limit}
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
// with the conversation's tokens restored, its delivery how it ended. The conversation's
// newest user message records what became of it: sent to the service once an answer
// begins to arrive, or failed with the reason when none did.
//
// `mode` "again" asks for the answer to the newest user message again (the answers after
// it are not sent); "continue" sends everything and asks the model to go on where its
// answer stopped. The history sent fits the connection's context size: the oldest
// messages are left out first (`assistant_context` tells the page how many).
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "assistant/chat_client.h"
#include "assistant/chat_protocol.h"
#include "assistant/connection.h"
#include "assistant/context_window.h"
#include "commands/command_parts.h"
#include "commands/known_values.h"
#include "commands/repeatable.h"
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
constexpr std::string_view kBadContext = "Bağlam sınırı 1.024 ile 2.000.000 token arasında olmalı.";
constexpr std::string_view kBadMode = "\"again\" ya da \"continue\" olmalı";
// The turn that asks the model to go on with a stopped answer; it holds no personal data.
constexpr std::string_view kContinueTurn = "Yanıtına kaldığın yerden, tekrar etmeden devam et.";
constexpr std::string_view kStoppedBeforeAnswer = "Gönderim durduruldu; yanıt gelmedi.";

enum class SendMode { Send, Again, Continue };

// Delivery states (vault/schema.cpp, version 4).
namespace delivery {
constexpr std::string_view kSent = "sent";
constexpr std::string_view kFailed = "failed";
constexpr std::string_view kComplete = "complete";
constexpr std::string_view kStopped = "stopped";
constexpr std::string_view kCut = "cut";
}  // namespace delivery

struct Stream {
  std::string conversation_id;
  AppState* state = nullptr;
  std::optional<std::string> request_id;
  std::optional<std::string> user_message_id;  // the message this request delivers
  std::string service;                         // where it goes: "host[:port]"
  std::string destination;                     // the same with the model, for the page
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
  std::map<std::string, std::string, std::less<>> by_request;  // request id -> stream id, while it runs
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
  std::optional<std::int64_t> context_tokens;  // checked when stored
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
  if (auto context = value.find("contextTokens"); context != value.end() && !context->is_null()) {
    if (!context->is_number_integer()) return std::unexpected("`contextTokens`: " + wrong_type("tam sayı", *context));
    change.context_tokens = context->get<std::int64_t>();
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
    if (change.context_tokens) {
      if (*change.context_tokens < assistant::kMinContextTokens || *change.context_tokens > assistant::kMaxContextTokens) {
        return fail(AppError::other(std::string(kBadContext)));
      }
      next.context_tokens = static_cast<std::uint32_t>(*change.context_tokens);
    }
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

// The messages of a request: all of them, or ("again") those up to the newest user message.
Result<std::vector<Message>> messages_to_send(Vault& vault, std::string_view conversation, SendMode mode) {
  auto messages = vault.conversation_messages(conversation);
  if (!messages) return fail(messages.error());
  if (mode == SendMode::Again) {
    while (!messages->empty() && messages->back().role != "user") messages->pop_back();
  }
  if (messages->empty()) return fail(AppError::other(std::string(kNothingToSend)));
  return messages;
}

// What a message is sent as before it is masked again: a user message's sent text; an
// answer as it came in (or a message stored without its sent text).
const std::string& outgoing_text(const Message& message) {
  return message.sent_content ? *message.sent_content : message.content;
}

// How many of the oldest messages stay home so that the rest fits the context.
std::size_t left_out(const std::vector<Message>& messages, std::uint32_t context_tokens, std::size_t extra_tokens = 0) {
  std::vector<std::size_t> tokens;
  tokens.reserve(messages.size() + 1);
  for (const Message& message : messages) tokens.push_back(assistant::approximate_tokens(outgoing_text(message)));
  if (extra_tokens > 0) tokens.push_back(extra_tokens);
  return std::min(assistant::messages_to_leave_out(tokens, context_tokens), messages.size());
}

// The conversation as it is sent: what each message left (or came in) as, masked, the
// oldest left out when it does not fit.
Result<std::vector<assistant::ChatTurn>> history(Vault& vault, std::string_view conversation, SendMode mode,
                                                 std::uint32_t context_tokens) {
  auto messages = messages_to_send(vault, conversation, mode);
  if (!messages) return fail(messages.error());
  const std::size_t extra = mode == SendMode::Continue ? assistant::approximate_tokens(kContinueTurn) : 0;
  messages->erase(messages->begin(), messages->begin() + static_cast<std::ptrdiff_t>(left_out(*messages, context_tokens, extra)));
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
    // Masked now, before it goes out again. The table's values first, in whatever form
    // the answer wrote them, so each keeps its token; then detection, for anything new.
    MaskOutcome outcome = engine->mask(mask_known_values(outgoing_text(message), *table), *table);
    added.insert(added.end(), outcome.entries.begin(), outcome.entries.end());
    turns.push_back({message.role == "user" ? "user" : "assistant", std::move(outcome.masked)});
  }
  if (mode == SendMode::Continue) turns.push_back({"user", std::string(kContinueTurn)});
  if (auto saved = vault.save_mask_entries(conversation, added); !saved) return fail(saved.error());
  return turns;
}

// assistant_context: how the next request would fit, with `pending` (a text about to be
// stored and sent) counted as its newest message.
Result<Json> context_plan(AppState& state, const std::string& conversation, const std::optional<std::string>& pending) {
  return state.with_vault([&](Vault& vault) -> Result<Json> {
    auto stored = stored_connection(vault);
    if (!stored) return fail(stored.error());
    auto messages = vault.conversation_messages(conversation);
    if (!messages) return fail(messages.error());
    const std::size_t extra = pending ? assistant::approximate_tokens(*pending) : 0;
    const std::size_t out = left_out(*messages, stored->context_tokens, extra);
    std::size_t tokens = extra;
    for (std::size_t i = out; i < messages->size(); ++i) tokens += assistant::approximate_tokens(outgoing_text((*messages)[i]));
    Json answer = Json::object();
    answer["messages"] = messages->size() + (pending ? 1 : 0);
    answer["leftOut"] = out;
    answer["tokens"] = tokens;
    answer["limit"] = stored->context_tokens;
    return answer;
  });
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
  if (stream.done) {
    if (stream.request_id) registry.by_request.erase(*stream.request_id);
    registry.streams.erase(id);
  }
  for (auto& [reply, state] : answers) reply(Answer::success(std::move(state)));
}

// Adds a failure of keeping a record to the stream's error.
void add_error(Stream& stream, const std::string& reason) {
  stream.error = stream.error ? *stream.error + " " + reason : reason;
}

// Records what became of the user message this request delivers.
void mark_user_message(Stream& stream, std::string_view state, std::string_view note) {
  if (!stream.user_message_id) return;
  auto marked = stream.state->with_vault(
      [&](Vault& vault) { return vault.set_delivery(*stream.user_message_id, state, note); });
  if (!marked) add_error(stream, "Mesajın durumu saklanamadı: " + marked.error().display());
}

// Stores what arrived as an assistant message, marked with how it ended.
void store_answer(Stream& stream, std::string_view state, std::optional<std::string_view> note) {
  if (stream.received.empty()) return;
  const std::string received = valid_utf8(stream.received);
  MessageMeta meta{.delivery = state, .delivery_note = note};
  if (stream.request_id) meta.request_id = *stream.request_id;
  auto stored = stream.state->with_vault([&](Vault& vault) -> Result<std::string> {
    auto table = vault.mapping_table(stream.conversation_id);
    if (!table) return fail(table.error());
    return vault.append_message(stream.conversation_id, "assistant", MaskingEngine::unmask(received, *table),
                                received, meta);
  });
  if (stored) {
    stream.message_id = *stored;
    return;
  }
  add_error(stream, "Yanıt saklanamadı: " + stored.error().display());
}

// The end of a request: the answer stored and both messages marked.
void finish(Stream& stream, const assistant::StreamEnd& end) {
  const bool answered = !stream.received.empty();
  stream.stopped = end.kind == assistant::EndKind::Stopped;
  if (end.kind == assistant::EndKind::Failed) stream.error = end.error;
  if (!answered) {
    // Nothing came back: the user message was not delivered as far as anyone can tell.
    if (end.kind == assistant::EndKind::Failed) mark_user_message(stream, delivery::kFailed, end.error);
    if (end.kind == assistant::EndKind::Stopped) mark_user_message(stream, delivery::kFailed, kStoppedBeforeAnswer);
    if (end.kind == assistant::EndKind::Complete) mark_user_message(stream, delivery::kSent, stream.service);
    return;
  }
  switch (end.kind) {
    case assistant::EndKind::Complete:
      store_answer(stream, delivery::kComplete, std::nullopt);
      break;
    case assistant::EndKind::Stopped:
      store_answer(stream, delivery::kStopped, std::nullopt);
      break;
    case assistant::EndKind::Failed:
      store_answer(stream, delivery::kCut, end.error);
      break;
  }
}

// The service part of a destination label: "host[:port]".
std::string service_of(const Connection& connection) {
  std::string label = assistant::destination_label(connection);
  const std::size_t model = label.find(" · ");
  return model == std::string::npos ? label : label.substr(0, model);
}

std::shared_ptr<Stream> make_stream(AppState& state, const std::string& conversation) {
  auto stream = std::make_shared<Stream>();
  stream->conversation_id = conversation;
  stream->state = &state;
  return stream;
}

Json started_json(const std::string& id, const std::string& destination) {
  Json out = Json::object();
  out["streamId"] = id;
  out["destination"] = destination;
  return out;
}

Result<Json> start(AppState& state, const std::shared_ptr<Registry>& registry, const std::string& conversation,
                   SendMode mode, const std::optional<std::string>& request_id) {
  // A repeat of a request that is still running follows the same stream.
  if (request_id) {
    if (auto running = registry->by_request.find(*request_id); running != registry->by_request.end()) {
      if (auto found = registry->streams.find(running->second); found != registry->streams.end()) {
        return started_json(running->second, found->second->destination);
      }
    }
  }
  Connection connection;
  std::vector<assistant::ChatTurn> turns;
  std::optional<std::string> answered;  // the answer a finished repeat stored
  std::optional<std::string> user_message;
  auto prepared = state.with_vault([&](Vault& vault) -> Status {
    if (request_id) {
      auto earlier = vault.stored_request(*request_id);
      if (!earlier) return fail(earlier.error());
      if (*earlier) {
        answered = (*earlier)->message_id;
        return {};
      }
    }
    auto stored = stored_connection(vault);
    if (!stored) return fail(stored.error());
    connection = std::move(*stored);
    if (!connection.usable()) return fail(AppError::other(std::string(kNotConnected)));
    auto sent = history(vault, conversation, mode, connection.context_tokens);
    if (!sent) return fail(sent.error());
    turns = std::move(*sent);
    auto last = vault.last_user_message(conversation);
    if (!last) return fail(last.error());
    user_message = std::move(*last);
    return {};
  });
  if (!prepared) return fail(prepared.error());

  const std::string id = "s" + std::to_string(++registry->next_id);
  auto stream = make_stream(state, conversation);
  if (answered) {
    // The request stored its answer already: the stream is over before it starts.
    stream->message_id = std::move(answered);
    stream->done = true;
    stream->version = 1;
    registry->streams.emplace(id, stream);
    return started_json(id, "");
  }
  stream->request_id = request_id;
  stream->user_message_id = std::move(user_message);
  stream->service = service_of(connection);
  stream->destination = assistant::destination_label(connection);
  std::weak_ptr<Stream> weak = stream;
  std::weak_ptr<Registry> weak_registry = registry;
  assistant::StreamCallbacks callbacks;
  callbacks.on_text = [weak, weak_registry, id](std::string_view text) {
    auto live = weak.lock();
    auto reg = weak_registry.lock();
    if (!live || !reg) return;
    // The first piece of an answer: the message reached the service.
    if (live->received.empty() && !text.empty()) mark_user_message(*live, delivery::kSent, live->service);
    live->received.append(text);
    ++live->version;
    notify(*reg, id, *live);
  };
  callbacks.on_end = [weak, weak_registry, id](const assistant::StreamEnd& end) {
    auto live = weak.lock();
    auto reg = weak_registry.lock();
    if (!live || !reg) return;
    finish(*live, end);
    live->done = true;
    ++live->version;
    notify(*reg, id, *live);
  };
  assistant::ChatRequest request{assistant::completions_url(connection.base_url), connection.api_key,
                                 assistant::request_body(connection.model, turns, /*stream=*/true)};
  stream->client = std::make_unique<assistant::ChatStream>(std::move(request), std::move(callbacks));
  registry->streams.emplace(id, stream);
  if (request_id) registry->by_request.emplace(*request_id, id);
  stream->client->start();
  return started_json(id, stream->destination);
}

Decoded<SendMode> send_mode_from_json(const Json& value) {
  if (value.is_string() && value.get<std::string>() == "again") return SendMode::Again;
  if (value.is_string() && value.get<std::string>() == "continue") return SendMode::Continue;
  return std::unexpected(std::string(kBadMode));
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
    SendMode mode = a.optional_value<SendMode>("mode", send_mode_from_json).value_or(SendMode::Send);
    std::optional<std::string> request_id = request_id_arg(a);
    return [registry, id, mode, request_id](AppState& state, Reply reply) {
      auto started = start(state, registry, id, mode, request_id);
      reply(started ? Answer::success(std::move(*started)) : Answer::error(started.error()));
    };
  }));
  d.add(Command::sync("assistant_context", [](Args& a) -> SyncRun {
    std::string id = a.text("conversationId");
    std::optional<std::string> pending = a.optional_text("pending");
    return [id, pending](AppState& state) { return context_plan(state, id, pending); };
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
