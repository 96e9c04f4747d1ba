// Dispatcher: the core's side of the command bridge.
//
// A table maps each command name to a binder. Dispatching a call finds the command
// (exact, case-sensitive), checks that the application state is registered, lets the
// binder decode the arguments in the command's order and, only when decoding succeeded,
// runs the command. Every accepted call is answered exactly once: sync commands before
// `dispatch` returns, async commands later, from whatever callback finishes them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_error.h"
#include "core/app_state.h"
#include "core/args.h"
#include "core/json.h"

namespace orvane {

// One answer to a call: the JSON result, or (ok == false) a JSON string holding the
// error text the page shows verbatim.
struct Answer {
  bool ok = false;
  Json value;

  static Answer success(Json result) { return {true, std::move(result)}; }
  static Answer error(std::string text) { return {false, Json(std::move(text))}; }
  static Answer error(const AppError& e) { return {false, e.to_json()}; }
};

using Reply = std::function<void(Answer)>;

// A decoded sync command, ready to run against the state.
using SyncRun = std::function<Result<Json>(AppState&)>;
// A decoded async command: it must answer through the reply exactly once, later.
using AsyncRun = std::function<void(AppState&, Reply)>;

struct Command {
  std::string name;
  // Exactly one of the two binders is set. A binder reads the arguments through Args
  // and returns the runnable command; when Args failed, the result is discarded.
  std::function<SyncRun(Args&)> bind_sync;
  std::function<AsyncRun(Args&)> bind_async;

  static Command sync(std::string name, std::function<SyncRun(Args&)> bind);
  static Command async(std::string name, std::function<AsyncRun(Args&)> bind);
};

// Bridge error texts (not AppErrors: they belong to the bridge).
inline constexpr std::string_view kNoStateText = "uygulama durumu henüz hazır değil";
inline constexpr std::string_view kUnansweredText = "komut yanıt vermeden sona erdi";
std::string unknown_command_text(std::string_view name);
std::string internal_error_text(std::string_view what);
// A value of the wrong JSON type met while a structured argument was read.
inline constexpr std::string_view kWrongJsonTypeText = "istekteki bir değer beklenen türde değil";
inline constexpr std::string_view kOutOfMemoryText = "bellek yetmedi";

class Dispatcher {
 public:
  void add(Command command);
  bool contains(std::string_view name) const;
  // True for a known sync command (one that finishes before `dispatch` returns).
  bool is_sync(std::string_view name) const;
  std::vector<std::string> names() const;
  // The registered command of that name, or null.
  const Command* find(std::string_view name) const;

  // Registers the application state; commands before that are refused by the bridge.
  void set_state(AppState* state) { state_ = state; }
  AppState* state() const { return state_; }
  // Runs before every command that reaches the state (the core's idle lock).
  void set_before_command(std::function<void(AppState&)> hook) { before_command_ = std::move(hook); }

  // False: the name is not in the table and nothing was called. True: `reply` is
  // called exactly once, now (sync) or later (async).
  bool dispatch(std::string_view name, const Json& args, Reply reply);

 private:
  std::map<std::string, Command, std::less<>> table_;
  AppState* state_ = nullptr;
  std::function<void(AppState&)> before_command_;
};

}  // namespace orvane
