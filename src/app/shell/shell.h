// The desktop shell: one GtkApplication holding the window `main`, a WebKit view on the
// built page, and the bridge between the page and the core.
//
// Start-up: the application registers on the session bus under the application
// identifier, which makes it the single instance; a second start hands its launch to
// the running instance (which brings its window back) and ends without a window.
// Without a session bus the program runs as a lone instance. In the running instance,
// the setup step prepares the updater and the application state (the data directory)
// before the window is made, so the page's first command finds the state in place.
//
// The page's calls come through the script message handler `ipc` with a reply and go
// down the request path shared with `orvane serve`; the shell carries bytes only. Its own
// services register in the same command table: the window buttons and the drag of title
// bars (`window:*`), the updater (`updater:*`), the restart (`process:restart`) and the
// clipboard (`clipboard:write_text`).
// Vault and masking commands run on the command worker, so the window keeps taking
// input during long work; every call is answered exactly once, on the main loop.
//
// The definitions are split by concern: shell.cpp (application life), shell_window.cpp
// (the window, its size, the web view and its policies), shell_menu.cpp (the header bar's
// menu and badge), shell_bridge.cpp (the page's messages and
// events), shell_commands.cpp (the shell's own commands in the table) and
// shell_services.cpp (their work).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/dispatcher.h"
#include "core/json.h"
#include "core/request.h"
#include "core/worker.h"
#include "app/shell/shell_commands.h"
#include "app/update/update_service.h"

namespace orvane {
class FileDialogs;
class CredentialStore;
struct CommandServices;
}  // namespace orvane

namespace orvane::shell {

struct Options {
  std::optional<std::filesystem::path> data_dir;
};

class Shell final : private ShellServices {
 public:
  Shell(std::vector<std::string> argv, Options options);
  ~Shell() override;
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Runs the application until it ends; the process's exit status.
  int run();

 private:
  // Application life.
  bool setup();
  void build_window();
  void present();
  void install_actions();

  // The bridge.
  void on_message(JSCValue* message, WebKitScriptMessageReply* reply);
  // Calls `window.__orvaneEvent(name, payload)` in the page.
  void emit(std::string_view name, const Json& payload);
  // With ORVANE_WINDOW_PROBE naming a script file: runs it in the page once loaded and
  // writes its JSON result to standard error. Used by the window tests.
  void run_probe();

  // The shell's own commands' work.
  void window_command(const std::string& name, const Reply& reply) override;
  void updater_check(const Reply& reply) override;
  void updater_install(const Reply& reply) override;
  void restart(const Reply& reply) override;
  void write_clipboard(const std::string& text, const Reply& reply) override;
  void show_vault_badge(bool open, const Reply& reply) override;

  // The header bar (shell_menu.cpp): the main menu, the vault badge, and the menu's
  // native dialogs.
  void build_header();
  void show_shortcuts();
  void show_about();
  // The window's size (shell_window.cpp): the first or remembered one, and keeping it.
  void size_window();
  static gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer self);
  static gboolean on_window_state(GtkWidget* widget, GdkEventWindowState* event, gpointer self);
  void remember_size();

  // GTK and WebKit callbacks.
  static void on_startup(GApplication* app, gpointer self);
  static void on_activate(GApplication* app, gpointer self);
  static void on_page_request(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_script_message(WebKitUserContentManager* manager, JSCValue* message,
                                    WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static gboolean on_button_press(GtkWidget* widget, GdkEventButton* event, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);

  std::vector<std::string> argv_;
  Options options_;
  std::filesystem::path executable_;

  GtkApplication* app_ = nullptr;
  GtkWindow* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GdkEvent* last_press_ = nullptr;
  GtkWidget* vault_badge_ = nullptr;
  // The size the window has when not maximised, and whether it is.
  int width_ = 0;
  int height_ = 0;
  bool maximized_ = false;
  guint save_size_ = 0;  // the pending save of the size, if any

  Dispatcher dispatcher_;
  Worker worker_;
  RequestPath requests_;
  std::unique_ptr<AppState> state_;
  std::shared_ptr<CredentialStore> credentials_;
  std::unique_ptr<FileDialogs> dialogs_;
  std::unique_ptr<CommandServices> services_;

  std::unique_ptr<UpdateService> updates_;

  bool setup_failed_ = false;
  bool trace_startup_ = false;
  bool probe_started_ = false;
};

}  // namespace orvane::shell
