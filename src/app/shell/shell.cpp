#include "app/shell/shell.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "app/config/data_dir.h"
#include "app/config/identity.h"
#include "app/shell/page_scheme.h"
#include "app/update/update_service.h"
#include "commands/commands.h"
#include "platform/linux/dialogs/dialogs.h"
#include "platform/linux/secret/secret_service_store.h"
#include "update_settings.h"

namespace orvane::shell {

namespace {

constexpr const char* kBridgeName = "ipc";

// Runs `work` on the event-loop thread, after the current callback. Safe from any thread.
void on_loop(std::function<void()> work) {
  auto* heap = new std::function<void()>(std::move(work));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// A page call's reply: resolves the page's promise with a JSON value or rejects it with
// a text. Keeps the reply alive until it is used. The value is built in a context of the
// shell's own (WebKit serialises it for the page), so no context of the message is kept.
Reply page_reply(WebKitScriptMessageReply* reply) {
  struct Held {
    explicit Held(WebKitScriptMessageReply* r) : reply(webkit_script_message_reply_ref(r)) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { webkit_script_message_reply_unref(reply); }
    WebKitScriptMessageReply* reply;
  };
  auto held = std::make_shared<Held>(reply);
  return [held](Answer answer) {
    if (answer.ok) {
      static JSCContext* values = jsc_context_new();
      std::string json = answer.value.dump();
      JSCValue* value = jsc_value_new_from_json(values, json.c_str());
      webkit_script_message_reply_return_value(held->reply, value);
      g_object_unref(value);
    } else {
      std::string text = answer.value.is_string() ? answer.value.get<std::string>() : answer.value.dump();
      webkit_script_message_reply_return_error_message(held->reply, text.c_str());
    }
  };
}

guint32 server_time(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk_window != nullptr && GDK_IS_X11_WINDOW(gdk_window)) return gdk_x11_get_server_time(gdk_window);
#endif
  (void)window;
  return GDK_CURRENT_TIME;
}

}  // namespace

Shell::Shell(std::vector<std::string> argv, Options options)
    : argv_(std::move(argv)), options_(std::move(options)) {
  // The restart starts the executable installed at this path, even after an update
  // replaced the file this process was started from.
  std::error_code ec;
  executable_ = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) executable_ = std::filesystem::absolute(argv_.at(0));
  const char* trace = std::getenv("ORVANE_STARTUP_TRACE");
  trace_startup_ = trace != nullptr && *trace != '\0';
}

Shell::~Shell() {
  if (last_press_ != nullptr) gdk_event_free(last_press_);
  if (app_ != nullptr) g_object_unref(app_);
}

int Shell::run() {
  // Services, before the application is built: the single-instance guard is the
  // application's own registration on the session bus; the restart is `restart`; then
  // the file dialogs and the command table they serve.
  // Without a GPU render node WebKit's DMA-BUF renderer paints nothing; the software
  // path is used instead.
  std::error_code ec;
  if (!std::filesystem::exists("/dev/dri", ec)) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);

  app_ = gtk_application_new(std::string(config::kApplicationId).c_str(), G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(app_, "startup", G_CALLBACK(&Shell::on_startup), this);
  g_signal_connect(app_, "activate", G_CALLBACK(&Shell::on_activate), this);

  credentials_ = make_secret_service_store();
  dialogs_ = std::make_unique<dialogs::GtkFileDialogs>();
  services_ = std::make_unique<CommandServices>(
      CommandServices{credentials_, *dialogs_, default_keychain_entry()});
  register_commands(dispatcher_, *services_);

  // The launch's own arguments were read by the caller; GApplication sees none, so a
  // second launch only asks the running instance to come forward.
  char* bare_argv[] = {argv_[0].data(), nullptr};
  int status = g_application_run(G_APPLICATION(app_), 1, bare_argv);
  // The updater's threads end with the loop, before the window and the state go.
  if (updates_ != nullptr) updates_->stop();
  if (setup_failed_) return 1;
  return status;
}

void Shell::on_startup(GApplication*, gpointer self_pointer) {
  auto* self = static_cast<Shell*>(self_pointer);
  if (!self->setup()) {
    self->setup_failed_ = true;
    return;
  }
  self->install_actions();
  self->build_window();
}

void Shell::on_activate(GApplication*, gpointer self_pointer) {
  static_cast<Shell*>(self_pointer)->present();
}

bool Shell::setup() {
  UpdaterSettings settings;
  settings.endpoint = std::string(kUpdateEndpoint);
  settings.public_key = std::string(kUpdatePublicKey);
  settings.current_version = std::string(config::kVersion);
  settings.install_path = executable_;
  updates_ = std::make_unique<UpdateService>(
      make_updater(std::move(settings)), on_loop,
      [this](std::string_view name, const Json& payload) { emit(name, payload); });

  auto state = init_state([this] { return config::resolve_data_dir(options_.data_dir); });
  if (!state) {
    std::fprintf(stderr, "orvane: uygulama başlatılamadı: %s\n", state.error().display().c_str());
    return false;
  }
  // The first registered state stays.
  if (state_ == nullptr) {
    state_ = std::move(*state);
    dispatcher_.set_state(state_.get());
  }
  return true;
}

void Shell::install_actions() {
  GSimpleAction* quit = g_simple_action_new("quit", nullptr);
  g_signal_connect_swapped(quit, "activate", G_CALLBACK(g_application_quit), app_);
  g_action_map_add_action(G_ACTION_MAP(app_), G_ACTION(quit));
  g_object_unref(quit);
  const char* quit_keys[] = {"<Primary>q", nullptr};
  gtk_application_set_accels_for_action(app_, "app.quit", quit_keys);

  GMenu* menu = g_menu_new();
  g_menu_append(menu, "Çıkış", "app.quit");
  gtk_application_set_app_menu(app_, G_MENU_MODEL(menu));
  g_object_unref(menu);
}

void Shell::build_window() {
  GtkWidget* window = gtk_application_window_new(app_);
  window_ = GTK_WINDOW(window);
  gtk_window_set_title(window_, std::string(config::kProductName).c_str());
  gtk_window_set_default_size(window_, config::kWindowWidth, config::kWindowHeight);
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), FALSE);

  // The page draws its own title bars: the window is decorated by the client with an
  // empty title bar, which keeps the resize edges and the shadow but shows nothing.
  GtkWidget* titlebar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_size_request(titlebar, -1, 0);
  gtk_widget_set_no_show_all(titlebar, TRUE);
  gtk_window_set_titlebar(window_, titlebar);

  GdkRGBA background;
  gdk_rgba_parse(&background, std::string(config::kWindowBackground).c_str());
  GtkCssProvider* css = gtk_css_provider_new();
  std::string rule = "window, window.background { background-color: " +
                     std::string(config::kWindowBackground) + "; }";
  gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);

  // The page's files come from the program itself, under its own scheme; nothing is
  // stored on disk by the view.
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_register_uri_scheme(context, std::string(kPageScheme).c_str(),
                                         &Shell::on_page_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(kPageScheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(kPageScheme).c_str());

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, (std::string("script-message-with-reply-received::") + kBridgeName).c_str(),
                   G_CALLBACK(&Shell::on_script_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kBridgeName, nullptr);

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                       "user-content-manager", content, nullptr));
  g_object_unref(context);
  g_object_unref(content);

  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_web_view_set_background_color(view_, &background);

  g_signal_connect(view_, "decide-policy", G_CALLBACK(&Shell::on_decide_policy), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(&Shell::on_button_press), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&Shell::on_load_changed), this);
  // No permissions for the page: notifications, media, location and the like.
  g_signal_connect(view_, "permission-request",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPermissionRequest* request, gpointer) -> gboolean {
                     webkit_permission_request_deny(request);
                     return TRUE;
                   }),
                   nullptr);
  // Only the editing entries of the context menu (no reload, back, open link, ...).
  g_signal_connect(view_, "context-menu",
                   G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                                  gpointer) -> gboolean {
                     GList* items = g_list_copy(webkit_context_menu_get_items(menu));
                     for (GList* it = items; it != nullptr; it = it->next) {
                       auto* item = static_cast<WebKitContextMenuItem*>(it->data);
                       switch (webkit_context_menu_item_get_stock_action(item)) {
                         case WEBKIT_CONTEXT_MENU_ACTION_COPY:
                         case WEBKIT_CONTEXT_MENU_ACTION_CUT:
                         case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
                         case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
                         case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
                         case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
                         case WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS:
                         case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
                         case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
                         case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
                           break;
                         default:
                           webkit_context_menu_remove(menu, item);
                       }
                     }
                     g_list_free(items);
                     return webkit_context_menu_get_n_items(menu) == 0;
                   }),
                   nullptr);

  // The window can be made no smaller than the page's minimum.
  gtk_widget_set_size_request(GTK_WIDGET(view_), config::kWindowMinWidth, config::kWindowMinHeight);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view_));
  webkit_web_view_load_uri(view_, std::string(kStartPage).c_str());
  gtk_widget_show_all(window);
}

void Shell::present() {
  if (window_ == nullptr) return;
  gtk_window_deiconify(window_);
  gtk_widget_show(GTK_WIDGET(window_));
  gtk_window_present_with_time(window_, server_time(window_));
}

// ---- the page's files ----

void Shell::on_page_request(WebKitURISchemeRequest* request, gpointer) {
  PageResponse page = page_response(webkit_uri_scheme_request_get_uri(request));
  auto length = static_cast<gint64>(page.body.size());
  auto* copy = new std::string(std::move(page.body));
  GBytes* bytes = g_bytes_new_with_free_func(copy->data(), copy->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, copy);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, page.status, nullptr);
  // The header set replaces the response's headers, so it carries the content type too.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", page.content_type.c_str());
  for (const auto& [name, value] : page.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_response_set_content_type(response, page.content_type.c_str());
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

gboolean Shell::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // The page never leaves its own origin.
    if (uri == nullptr || !is_page_uri(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

void Shell::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self_pointer) {
  auto* self = static_cast<Shell*>(self_pointer);
  if (event != WEBKIT_LOAD_FINISHED || !self->trace_startup_) return;
  // Two animation frames after the load, the page has been painted.
  webkit_web_view_call_async_javascript_function(
      view, "await new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r))); return 1;", -1,
      nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer) {
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        if (value != nullptr) g_object_unref(value);
        std::fputs("orvane: painted\n", stderr);
        std::fflush(stderr);
      },
      nullptr);
}

// ---- the bridge ----

gboolean Shell::on_script_message(WebKitUserContentManager*, JSCValue* message,
                                  WebKitScriptMessageReply* reply, gpointer self_pointer) {
  static_cast<Shell*>(self_pointer)->on_message(message, reply);
  return TRUE;
}

void Shell::on_message(JSCValue* message, WebKitScriptMessageReply* reply) {
  Reply answer = page_reply(reply);
  if (!jsc_value_is_object(message)) {
    answer(Answer::error("geçersiz istek: {cmd, args} nesnesi bekleniyordu"));
    return;
  }
  JSCValue* cmd = jsc_value_object_get_property(message, "cmd");
  JSCValue* raw_args = jsc_value_object_get_property(message, "args");
  std::string name;
  if (jsc_value_is_string(cmd)) {
    char* text = jsc_value_to_string(cmd);
    name = text;
    g_free(text);
  }
  Json args = Json::object();
  bool args_ok = true;
  if (!jsc_value_is_undefined(raw_args) && !jsc_value_is_null(raw_args)) {
    char* json = jsc_value_to_json(raw_args, 0);
    args = json != nullptr ? Json::parse(json, nullptr, false) : Json(Json::value_t::discarded);
    g_free(json);
    args_ok = args.is_object();
  }
  g_object_unref(cmd);
  g_object_unref(raw_args);
  if (name.empty()) {
    answer(Answer::error("geçersiz istek: komut adı yok"));
    return;
  }
  if (!args_ok) {
    answer(Answer::error(name + ": argümanlar bir JSON nesnesi olmalı"));
    return;
  }
  route(name, args, answer);
}

void Shell::route(const std::string& name, const Json& args, const Reply& reply) {
  if (name.starts_with("window:")) {
    if (window_request(name, reply)) return;
  } else if (name == "updater:check") {
    return updater_check(reply);
  } else if (name == "updater:download_and_install") {
    return updater_install(reply);
  } else if (name == "process:restart") {
    return restart(reply);
  } else if (dispatcher_.dispatch(name, args, reply)) {
    return;
  }
  reply(Answer::error(unknown_command_text(name)));
}

void Shell::emit(std::string_view name, const Json& payload) {
  if (view_ == nullptr) return;
  std::string script = "window.__orvaneEvent && window.__orvaneEvent(" + Json(std::string(name)).dump() +
                       ", " + payload.dump() + ")";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// ---- window requests ----

bool Shell::window_request(const std::string& name, const Reply& reply) {
  if (window_ == nullptr) return false;
  if (name == "window:close") {
    reply(Answer::success(nullptr));
    // After the answer has left: closing the last window ends the application.
    on_loop([this] { gtk_window_close(window_); });
  } else if (name == "window:minimize") {
    gtk_window_iconify(window_);
    reply(Answer::success(nullptr));
  } else if (name == "window:zoom") {
    if (gtk_window_is_maximized(window_)) {
      gtk_window_unmaximize(window_);
    } else {
      gtk_window_maximize(window_);
    }
    reply(Answer::success(nullptr));
  } else if (name == "window:start_drag") {
    // The move starts from the press that the page saw in its drag region.
    if (last_press_ != nullptr) {
      gdouble x = 0, y = 0;
      guint button = 0;
      gdk_event_get_root_coords(last_press_, &x, &y);
      gdk_event_get_button(last_press_, &button);
      if (button == GDK_BUTTON_PRIMARY) {
        gtk_window_begin_move_drag(window_, static_cast<gint>(button), static_cast<gint>(x),
                                   static_cast<gint>(y), gdk_event_get_time(last_press_));
      }
    }
    reply(Answer::success(nullptr));
  } else {
    return false;
  }
  return true;
}

gboolean Shell::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self_pointer) {
  auto* self = static_cast<Shell*>(self_pointer);
  if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY) {
    if (self->last_press_ != nullptr) gdk_event_free(self->last_press_);
    self->last_press_ = gdk_event_copy(reinterpret_cast<GdkEvent*>(event));
  }
  return FALSE;  // the page still receives the press
}

// ---- updater and restart ----

void Shell::updater_check(const Reply& reply) { updates_->check(reply); }

void Shell::updater_install(const Reply& reply) { updates_->install(reply); }

void Shell::restart(const Reply& reply) {
  // Give up the single-instance name first, so that the new process becomes the running
  // instance instead of handing its launch to this one.
  if (GDBusConnection* bus = g_application_get_dbus_connection(G_APPLICATION(app_))) {
    GVariant* released = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
        g_variant_new("(s)", std::string(config::kApplicationId).c_str()), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (released != nullptr) g_variant_unref(released);
  }
  // The installed executable starts with this launch's arguments; this process then ends
  // the ordinary way, which also ends its web processes.
  std::vector<std::string> args = argv_;
  args.at(0) = executable_.string();
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &error)) {
    std::string why = error->message;
    g_error_free(error);
    return reply(Answer::error("uygulama yeniden başlatılamadı: " + why));
  }
  reply(Answer::success(nullptr));
  on_loop([this] { g_application_quit(G_APPLICATION(app_)); });
}

}  // namespace orvane::shell
