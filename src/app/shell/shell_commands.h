// The shell's own commands: closing, minimising and zooming the window, the drag of the
// page's title bar and the header bar's vault badge (`window:*`), the updater (`updater:*`), the restart
// (`process:restart`) and writing the desktop's clipboard (`clipboard:write_text`). They live in the command table like every other
// command; their work is behind ShellServices, which the Shell implements on the main
// loop, so the table itself needs no display (the contract test registers it too).
#pragma once

#include <string>

#include "core/dispatcher.h"

namespace orvane::shell {

class ShellServices {
 public:
  virtual ~ShellServices() = default;
  // `name` is one of `window:close`, `window:minimize`, `window:zoom`, `window:start_drag`.
  virtual void window_command(const std::string& name, const Reply& reply) = 0;
  virtual void updater_check(const Reply& reply) = 0;
  virtual void updater_install(const Reply& reply) = 0;
  virtual void restart(const Reply& reply) = 0;
  virtual void write_clipboard(const std::string& text, const Reply& reply) = 0;
  // The header bar's vault badge.
  virtual void show_vault_badge(bool open, const Reply& reply) = 0;
};

// Every one is async: it answers through its reply, from the main loop.
void register_shell_commands(Dispatcher& dispatcher, ShellServices& services);

}  // namespace orvane::shell
