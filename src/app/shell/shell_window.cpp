// The window `main`: its chrome, the web view on the page's own scheme, and the view's
// policies (no navigation away from the page, no new windows, no permissions, only the
// editing entries of the context menu).
#include "app/config/identity.h"
#include "app/shell/page_scheme.h"
#include "app/shell/shell.h"
#include "app/shell/window_size.h"

namespace orvane::shell {

namespace {
constexpr const char* kBridgeName = "ipc";
constexpr int kHeaderHeight = 46;
// A resize sends many size changes; the last one is written this long after it.
constexpr guint kSaveSizeDelayMs = 500;
constexpr const char* kSizeFile = "window.ini";

// The work area of the monitor the window will show on (the primary one, or the first).
GdkRectangle work_area() {
  GdkRectangle area{0, 0, 1440, 900};
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return area;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (monitor != nullptr) gdk_monitor_get_workarea(monitor, &area);
  return area;
}
}  // namespace

void Shell::size_window() {
  const GdkRectangle area = work_area();
  const std::filesystem::path file = state_->data_dir() / kSizeFile;
  const auto remembered = load_window_size(file);
  const WindowSize size = remembered ? fitted(*remembered, area.width, area.height) : first_size(area.width, area.height);
  width_ = size.width;
  height_ = size.height;
  maximized_ = size.maximized;
  // GTK's sizes leave the header bar out; the remembered ones are what the user sees.
  gtk_window_set_default_size(window_, size.width, size.height - kHeaderHeight);
  if (size.maximized) gtk_window_maximize(window_);
  g_signal_connect(window_, "configure-event", G_CALLBACK(&Shell::on_configure), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(&Shell::on_window_state), this);
  // The last size is written at once when the window goes.
  g_signal_connect_swapped(window_, "delete-event", G_CALLBACK(+[](Shell* self) -> gboolean {
                             self->remember_size();
                             return FALSE;
                           }),
                           this);
}

gboolean Shell::on_configure(GtkWidget*, GdkEventConfigure*, gpointer self_pointer) {
  auto* self = static_cast<Shell*>(self_pointer);
  // The size to come back to is the one the window had when it was not maximised.
  if (!self->maximized_) {
    gtk_window_get_size(self->window_, &self->width_, &self->height_);
    self->height_ += kHeaderHeight;
  }
  if (self->save_size_ == 0) {
    self->save_size_ = g_timeout_add(kSaveSizeDelayMs, +[](gpointer data) -> gboolean {
      auto* shell = static_cast<Shell*>(data);
      shell->save_size_ = 0;
      shell->remember_size();
      return G_SOURCE_REMOVE;
    }, self);
  }
  return FALSE;
}

gboolean Shell::on_window_state(GtkWidget* widget, GdkEventWindowState* event, gpointer self_pointer) {
  auto* self = static_cast<Shell*>(self_pointer);
  if ((event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) != 0) {
    self->maximized_ = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    on_configure(widget, nullptr, self_pointer);
  }
  return FALSE;
}

void Shell::remember_size() {
  if (save_size_ != 0) {
    g_source_remove(save_size_);
    save_size_ = 0;
  }
  save_window_size(state_->data_dir() / kSizeFile, {width_, height_, maximized_});
}

void Shell::build_window() {
  GtkWidget* window = gtk_application_window_new(app_);
  window_ = GTK_WINDOW(window);
  gtk_window_set_title(window_, std::string(config::kProductName).c_str());
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window), FALSE);
  size_window();

  // The desktop's own chrome: a header bar with the title, the vault badge, the main
  // menu and the window buttons in the order the desktop's settings give (close at
  // least). The page draws no window buttons.
  build_header();

  GdkRGBA background;
  gdk_rgba_parse(&background, std::string(config::kWindowBackground).c_str());
  GtkCssProvider* css = gtk_css_provider_new();
  std::string rule = "window, window.background { background-color: " +
                     std::string(config::kWindowBackground) +
                     "; }\n"
                     ".orvane-vault-badge { padding: 2px 10px; border-radius: 9999px; font-size: 11px; "
                     "font-weight: 600; letter-spacing: 0.04em; background: alpha(currentColor, 0.08); }\n"
                     ".orvane-vault-badge-open { color: #0f766e; background: alpha(#0f766e, 0.12); }";
  gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(window), GTK_STYLE_PROVIDER(css),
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

  // The window can be made no smaller than the page's minimum (the header bar is 46 px).
  gtk_widget_set_size_request(GTK_WIDGET(view_), kMinWidth, kMinHeight - kHeaderHeight);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view_));
  webkit_web_view_load_uri(view_, std::string(kStartPage).c_str());
  gtk_widget_show_all(window);
}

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
  if (event != WEBKIT_LOAD_FINISHED) return;
  if (!self->probe_started_) {
    self->probe_started_ = true;
    self->run_probe();
  }
  if (!self->trace_startup_) return;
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

gboolean Shell::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self_pointer) {
  auto* self = static_cast<Shell*>(self_pointer);
  if (event->type == GDK_BUTTON_PRESS && event->button == GDK_BUTTON_PRIMARY) {
    if (self->last_press_ != nullptr) gdk_event_free(self->last_press_);
    self->last_press_ = gdk_event_copy(reinterpret_cast<GdkEvent*>(event));
  }
  return FALSE;  // the page still receives the press
}

}  // namespace orvane::shell
