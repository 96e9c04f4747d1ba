// The work of the shell's own commands (shell_commands.h), on the main loop; the
// updater's network work runs on the update service's threads.
#include "app/config/identity.h"
#include "app/shell/shell.h"
#include "platform/linux/loop/main_loop.h"

namespace orvane::shell {

void Shell::write_clipboard(const std::string& text, const Reply& reply) {
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(), static_cast<gint>(text.size()));
  reply(Answer::success(nullptr));
}

void Shell::window_command(const std::string& name, const Reply& reply) {
  if (window_ == nullptr) return reply(Answer::error("pencere henüz açılmadı"));
  if (name == "window:close") {
    reply(Answer::success(nullptr));
    // After the answer has left: closing the last window ends the application.
    loop::post([this] { gtk_window_close(window_); });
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
  }
}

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
  loop::post([this] { g_application_quit(G_APPLICATION(app_)); });
}

}  // namespace orvane::shell
