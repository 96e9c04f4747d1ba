/*
 * Fills the command table with entries that do no work themselves. The outer function of an entry
 * takes what it needs out of `Args`; the function it returns receives only the state and the
 * reply, ignores the state and passes the reply to ShellServices, which answers it.
 */
#include "app/shell/shell_commands.h"

namespace orvane::shell {

// The entries capture this bare pointer, so `services` must outlive every call made through the
// dispatcher.
void register_shell_commands(Dispatcher& dispatcher, ShellServices& services) {
  ShellServices* s = &services;
  for (const char* name : {"window:close", "window:minimize", "window:zoom", "window:start_drag"}) {
    dispatcher.add(Command::async(name, [s, name = std::string(name)](Args&) -> AsyncRun {
      return [s, name](AppState&, Reply reply) { s->window_command(name, reply); };
    }));
  }
  dispatcher.add(Command::async("window:vault_badge", [s](Args& args) -> AsyncRun {
    const bool open = args.boolean("open");
    return [s, open](AppState&, Reply reply) { s->show_vault_badge(open, reply); };
  }));
  dispatcher.add(Command::async("updater:check", [s](Args&) -> AsyncRun {
    return [s](AppState&, Reply reply) { s->updater_check(reply); };
  }));
  dispatcher.add(Command::async("updater:download_and_install", [s](Args&) -> AsyncRun {
    return [s](AppState&, Reply reply) { s->updater_install(reply); };
  }));
  dispatcher.add(Command::async("process:restart", [s](Args&) -> AsyncRun {
    return [s](AppState&, Reply reply) { s->restart(reply); };
  }));
  dispatcher.add(Command::async("clipboard:write_text", [s](Args& args) -> AsyncRun {
    std::string text = args.text("text");
    return [s, text](AppState&, Reply reply) { s->write_clipboard(text, reply); };
  }));
}

}  // namespace orvane::shell
