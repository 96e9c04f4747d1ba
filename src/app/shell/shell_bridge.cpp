// The page's side of the window: script messages in, replies and events out. A message
// is `{cmd, args}`, its arguments as JSON text (or an object); they go to the request path
// as JSON text, exactly as the HTTP bridge's bodies do.
#include <string.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/shell/shell.h"
#include "platform/linux/loop/main_loop.h"

namespace orvane::shell {

namespace {

inline constexpr std::string_view kNotAMessageText = "geçersiz istek: {cmd, args} nesnesi bekleniyordu";

// A page call's reply: resolves the page's promise with the response's JSON text, which
// the page parses, or rejects it with the response's text (both valid UTF-8). Keeps the
// reply alive until it is used. The text is a string of a context of the shell's own, so
// no context of the message is kept. Handing WebKit the text rather than the value built
// from it matters for large answers: WebKit copies a reply object property by property
// into the page, and for a long draft's marks that took about 80 ms where parsing the
// same text in the page takes a few.
Respond page_reply(WebKitScriptMessageReply* reply) {
  struct Held {
    explicit Held(WebKitScriptMessageReply* r) : reply(webkit_script_message_reply_ref(r)) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { webkit_script_message_reply_unref(reply); }
    WebKitScriptMessageReply* reply;
  };
  auto held = std::make_shared<Held>(reply);
  return [held](Response response) {
    if (response.ok()) {
      static JSCContext* values = jsc_context_new();
      JSCValue* value = jsc_value_new_string(values, response.json.c_str());
      webkit_script_message_reply_return_value(held->reply, value);
      g_object_unref(value);
    } else {
      webkit_script_message_reply_return_error_message(held->reply, response.text.c_str());
    }
    wipe(response.json);
  };
}

// The text of a JSC string, or empty for anything else.
std::string string_of(JSCValue* value) {
  if (!jsc_value_is_string(value)) return {};
  char* text = jsc_value_to_string(value);
  std::string out = text != nullptr ? text : "";
  g_free(text);
  return out;
}

// The JSON text of the message's arguments. The page sends them as JSON text: WebKit hands
// a string over far faster than it rebuilds an object of many values (a list of names) in
// the shell's context. An object is taken too. Empty when absent (meaning {}); text that
// the request path refuses when they cannot be written as JSON or are an empty text.
std::string arguments_json(JSCValue* args) {
  if (jsc_value_is_undefined(args) || jsc_value_is_null(args)) return {};
  char* json = jsc_value_is_string(args) ? jsc_value_to_string(args) : jsc_value_to_json(args, 0);
  // Not representable as JSON (a cycle, too deep), or no text at all.
  if (json == nullptr || *json == '\0') {
    g_free(json);
    return "\x01";
  }
  std::string out = json;
  explicit_bzero(json, out.size());
  g_free(json);
  return out;
}

}  // namespace

gboolean Shell::on_script_message(WebKitUserContentManager*, JSCValue* message,
                                  WebKitScriptMessageReply* reply, gpointer self_pointer) {
  static_cast<Shell*>(self_pointer)->on_message(message, reply);
  return TRUE;
}

void Shell::on_message(JSCValue* message, WebKitScriptMessageReply* reply) {
  Respond respond = page_reply(reply);
  if (!jsc_value_is_object(message)) {
    return respond(Response::error(Response::Kind::refused, kNotAMessageText));
  }
  JSCValue* cmd = jsc_value_object_get_property(message, "cmd");
  JSCValue* args = jsc_value_object_get_property(message, "args");
  std::string name = string_of(cmd);
  std::string body = arguments_json(args);
  g_object_unref(cmd);
  g_object_unref(args);
  requests_.handle(name, std::move(body), std::move(respond));
  loop::scrub_stack_when_idle();
}

void Shell::emit(std::string_view name, const Json& payload) {
  if (view_ == nullptr) return;
  std::string script = "window.__orvaneEvent && window.__orvaneEvent(" + Json(std::string(name)).dump() +
                       ", " + payload.dump() + ")";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void Shell::run_probe() {
  const char* file = std::getenv("ORVANE_WINDOW_PROBE");
  if (file == nullptr || *file == '\0' || view_ == nullptr) return;
  std::ifstream in(file);
  std::ostringstream script;
  script << in.rdbuf();
  std::fputs("orvane: probe started\n", stderr);
  std::fflush(stderr);
  webkit_web_view_call_async_javascript_function(
      view_, script.str().c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        std::string out;
        if (value != nullptr) {
          char* json = jsc_value_to_json(value, 0);
          out = json != nullptr ? json : "null";
          g_free(json);
          g_object_unref(value);
        } else {
          out = Json{{"probeError", error != nullptr ? error->message : "?"}}.dump();
          g_clear_error(&error);
        }
        std::fprintf(stderr, "orvane: probe %s\n", out.c_str());
        std::fflush(stderr);
      },
      nullptr);
}

}  // namespace orvane::shell
