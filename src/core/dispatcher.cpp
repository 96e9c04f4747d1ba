/*
 * Looks up a command by name, decodes its arguments and runs it, turning failures along the way
 * into error answers. `dispatch` first settles unknown names and missing state, then calls the
 * before-command hook, and only then binds and runs. A sync command's answer is collected and sent
 * at the end; an async command answers through a shared OnceReply, which covers late, repeated and
 * absent answers.
 */
#include "core/dispatcher.h"

#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>

namespace orvane {

namespace {

// Guarantees the exactly-once answer of an async command: a second answer is dropped,
// and a command that loses its reply without answering is answered with an error.
class OnceReply {
 public:
  explicit OnceReply(Reply reply) : reply_(std::move(reply)) {}
  OnceReply(const OnceReply&) = delete;
  OnceReply& operator=(const OnceReply&) = delete;
  // Runs when the last holder of the shared object lets go, for example when a command drops its
  // callback unused.
  ~OnceReply() {
    if (!answered_) reply_(Answer::error(std::string(kUnansweredText)));
  }
  void answer(Answer answer) {
    if (answered_) return;
    // Set before the call, so an answer made from inside `reply_` is already dropped.
    answered_ = true;
    reply_(std::move(answer));
  }

 private:
  Reply reply_;
  bool answered_ = false;
};

}  // namespace

Command Command::sync(std::string name, std::function<SyncRun(Args&)> bind) {
  Command c;
  c.name = std::move(name);
  c.bind_sync = std::move(bind);
  return c;
}

Command Command::async(std::string name, std::function<AsyncRun(Args&)> bind) {
  Command c;
  c.name = std::move(name);
  c.bind_async = std::move(bind);
  return c;
}

std::string unknown_command_text(std::string_view name) {
  return "bilinmeyen komut: " + std::string(name);
}

std::string internal_error_text(std::string_view what) {
  return "iç hata: " + std::string(what);
}

void Dispatcher::add(Command command) {
  // The two tests are equal when both binders are set or neither is; both cases are refused.
  if ((command.bind_sync == nullptr) == (command.bind_async == nullptr)) {
    throw std::logic_error("command needs exactly one binder: " + command.name);
  }
  std::string key = command.name;
  // Adding a name again replaces the earlier command. The key is a separate copy because `command`
  // is moved in the same call.
  table_.insert_or_assign(std::move(key), std::move(command));
}

bool Dispatcher::contains(std::string_view name) const { return table_.find(name) != table_.end(); }

// Adding other names leaves the pointer valid, as std::map does not move its entries.
const Command* Dispatcher::find(std::string_view name) const {
  auto it = table_.find(name);
  return it == table_.end() ? nullptr : &it->second;
}

bool Dispatcher::is_sync(std::string_view name) const {
  auto it = table_.find(name);
  return it != table_.end() && it->second.bind_sync != nullptr;
}

namespace {

// The answer to a fault that escaped a command. The JSON library's own messages are
// English and name its internals: they go to the log, the user reads a Turkish text.
Answer fault_answer() {
  try {
    throw;
  } catch (const Json::exception& e) {
    std::fprintf(stderr, "orvane: JSON hatası: %s\n", e.what());
    return Answer::error(std::string(kWrongJsonTypeText));
  } catch (const std::bad_alloc&) {
    return Answer::error(internal_error_text(kOutOfMemoryText));
  } catch (const std::exception& e) {
    return Answer::error(internal_error_text(e.what()));
  } catch (...) {
    return Answer::error(internal_error_text("bilinmeyen"));
  }
}

}  // namespace

std::vector<std::string> Dispatcher::names() const {
  std::vector<std::string> out;
  for (const auto& [name, _] : table_) out.push_back(name);
  return out;
}

bool Dispatcher::dispatch(std::string_view name, const Json& args, Reply reply) {
  auto it = table_.find(name);
  if (it == table_.end()) return false;
  const Command& command = it->second;

  if (state_ == nullptr) {
    reply(Answer::error(std::string(kNoStateText)));
    return true;
  }

  // Runs before decoding, so a call with bad arguments triggers the hook too.
  if (before_command_) before_command_(*state_);

  // Static because Args keeps a reference to the object it reads.
  static const Json kNoArgs = Json::object();
  Args decoder(name, args.is_null() ? kNoArgs : args);

  if (command.bind_sync) {
    Answer answer;
    try {
      SyncRun run = command.bind_sync(decoder);
      if (decoder.failed()) {
        answer = Answer::error(decoder.error());
      } else {
        Result<Json> result = run(*state_);
        answer = result ? Answer::success(std::move(*result)) : Answer::error(result.error());
      }
    } catch (...) {
      answer = fault_answer();
    }
    // Outside the try block, so an exception thrown by `reply` is not answered a second time.
    reply(std::move(answer));
    return true;
  }

  // Shared because std::function needs a copyable callable and OnceReply cannot be copied.
  auto once = std::make_shared<OnceReply>(std::move(reply));
  try {
    AsyncRun run = command.bind_async(decoder);
    if (decoder.failed()) {
      once->answer(Answer::error(decoder.error()));
      return true;
    }
    run(*state_, [once](Answer answer) { once->answer(std::move(answer)); });
  } catch (...) {
    // If the command answered before throwing, OnceReply drops this one.
    once->answer(fault_answer());
  }
  return true;
}

}  // namespace orvane
