#include "app/shell/shell.h"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <cstdio>
#include <cstdlib>

#include "app/config/data_dir.h"
#include "app/config/keychain.h"
#include "app/config/identity.h"
#include "commands/commands.h"
#include "platform/linux/dialogs/dialogs.h"
#include "platform/linux/loop/main_loop.h"
#include "platform/linux/secret/secret_service_store.h"
#include "update_settings.h"
#include "vault/data_dir_lock.h"

namespace orvane::shell {

namespace {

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
    : argv_(std::move(argv)),
      options_(std::move(options)),
      requests_(dispatcher_, loop::worker_then_loop(worker_)) {
  // The restart starts the executable installed at this path, even after an update
  // replaced the file this process was started from.
  std::error_code ec;
  executable_ = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) executable_ = std::filesystem::absolute(argv_.at(0));
  const char* trace = std::getenv("ORVANE_STARTUP_TRACE");
  trace_startup_ = trace != nullptr && *trace != '\0';
}

Shell::~Shell() {
  // The command in hand finishes before the state it works on goes away.
  worker_.stop();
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
      CommandServices{credentials_, *dialogs_, config::keychain_entry()});
  register_commands(dispatcher_, *services_);
  register_shell_commands(dispatcher_, *this);

  // The launch's own arguments were read by the caller; GApplication sees none, so a
  // second launch only asks the running instance to come forward.
  char* bare_argv[] = {argv_[0].data(), nullptr};
  int status = g_application_run(G_APPLICATION(app_), 1, bare_argv);
  // The updater's threads and the command worker end with the loop, before the window
  // and the state go.
  if (updates_ != nullptr) updates_->stop();
  worker_.stop();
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
      make_updater(std::move(settings)), &loop::post,
      [this](std::string_view name, const Json& payload) { emit(name, payload); });

  auto state = init_state([this] { return config::resolve_data_dir(options_.data_dir); });
  if (!state) {
    std::fprintf(stderr, "orvane: uygulama başlatılamadı: %s\n", state.error().display().c_str());
    return false;
  }
  // One process per data directory; a restarting window may still be letting go of it.
  if (auto held = hold_data_dir((*state)->data_dir(), std::chrono::seconds(10)); !held) {
    std::fprintf(stderr, "orvane: %s\n", held.error().display().c_str());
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
  struct Entry {
    const char* name;
    void (*run)(Shell&);
    const char* keys;
  };
  static const Entry entries[] = {
      {"quit",
       [](Shell& self) {
         if (self.window_ != nullptr) self.remember_size();
         g_application_quit(G_APPLICATION(self.app_));
       },
       "<Primary>q"},
      // The page opens its settings panel when the vault is open.
      {"settings", [](Shell& self) { self.emit("menu:settings", Json::object()); }, "<Primary>comma"},
      {"shortcuts", [](Shell& self) { self.show_shortcuts(); }, "<Primary>question"},
      {"about", [](Shell& self) { self.show_about(); }, nullptr},
  };
  for (const Entry& entry : entries) {
    GSimpleAction* action = g_simple_action_new(entry.name, nullptr);
    using Target = std::pair<Shell*, const Entry*>;
    g_signal_connect_data(
        action, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
          auto* target = static_cast<Target*>(data);
          target->second->run(*target->first);
        }),
        new Target(this, &entry), +[](gpointer data, GClosure*) { delete static_cast<Target*>(data); },
        GConnectFlags(0));
    g_action_map_add_action(G_ACTION_MAP(app_), G_ACTION(action));
    g_object_unref(action);
    if (entry.keys != nullptr) {
      const char* keys[] = {entry.keys, nullptr};
      gtk_application_set_accels_for_action(app_, (std::string("app.") + entry.name).c_str(), keys);
    }
  }
}

void Shell::present() {
  if (window_ == nullptr) return;
  gtk_window_deiconify(window_);
  gtk_widget_show(GTK_WIDGET(window_));
  gtk_window_present_with_time(window_, server_time(window_));
}

}  // namespace orvane::shell
