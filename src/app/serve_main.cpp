// `orvane serve [--data-dir DIR] [--port N] [--dialog-answers FILE]`: the page and the
// command bridge on 127.0.0.1, for a browser, automation and end-to-end tests.
//
// The first line on standard output is the page's address with its one-time token.
// SIGINT and SIGTERM stop the loop between two calls; the open vault is then released,
// which closes the database, and the program ends with status 0.
#include <glib-unix.h>
#include <glib.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/assets/assets.h"
#include "app/config/data_dir.h"
#include "app/config/identity.h"
#include "app/config/keychain.h"
#include "app/entry_points.h"
#include "bridge/connections.h"
#include "bridge/http_bridge.h"
#include "commands/commands.h"
#include "core/diagnostics.h"
#include "core/app_state.h"
#include "core/dispatcher.h"
#include "core/request.h"
#include "core/worker.h"
#include "platform/linux/dialogs/dialogs.h"
#include "platform/linux/loop/main_loop.h"
#include "platform/linux/secret/secret_service_store.h"
#include "vault/data_dir_lock.h"

namespace orvane {

namespace {

constexpr std::string_view kUsage =
    "kullanım: orvane serve [--data-dir KLASÖR] [--port N] [--dialog-answers DOSYA]\n";

struct ServeOptions {
  std::optional<std::filesystem::path> data_dir;
  std::uint16_t port = 0;
  std::optional<std::filesystem::path> dialog_answers;
};

void print_error(std::string_view text) {
  std::fprintf(stderr, "orvane serve: %.*s\n", static_cast<int>(text.size()), text.data());
}

// Reads the options; none (after printing why) when they are not usable.
std::optional<ServeOptions> parse_options(int argc, char** argv) {
  ServeOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view value;
    std::string_view name = arg;
    bool inline_value = false;
    if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inline_value = true;
    }
    if (name == "--help" || name == "-h") {
      std::fputs(kUsage.data(), stdout);
      std::exit(0);
    }
    if (name != "--data-dir" && name != "--port" && name != "--dialog-answers") {
      print_error("bilinmeyen seçenek: " + std::string(arg));
      std::fputs(kUsage.data(), stderr);
      return std::nullopt;
    }
    if (!inline_value) {
      if (i + 1 >= argc) {
        print_error(std::string(name) + " bir değer ister");
        return std::nullopt;
      }
      value = argv[++i];
    }
    if (name == "--data-dir") {
      options.data_dir = std::filesystem::path(value);
    } else if (name == "--dialog-answers") {
      options.dialog_answers = std::filesystem::path(value);
    } else {
      unsigned port = 0;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
      if (ec != std::errc() || end != value.data() + value.size() || port > 65535) {
        print_error("geçersiz port: " + std::string(value));
        return std::nullopt;
      }
      options.port = static_cast<std::uint16_t>(port);
    }
  }
  return options;
}

gboolean on_stop_signal(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_CONTINUE;
}

}  // namespace

int run_serve(int argc, char** argv) {
  auto options = parse_options(argc, argv);
  if (!options) return 2;

  auto state = init_state([&] { return config::resolve_data_dir(options->data_dir); });
  if (!state) {
    print_error(state.error().display());
    return 1;
  }
  // One process per data directory: a second one leaves at once.
  if (auto held = hold_data_dir((*state)->data_dir()); !held) {
    print_error(held.error().display());
    return 1;
  }

  // Warnings of the command layer go to standard error here; they hold no secrets.
  diagnostics::set_sink([](std::string_view warning) { print_error(warning); });

  std::unique_ptr<FileDialogs> dialogs = dialogs::make_file_dialogs(options->dialog_answers);
  CommandServices services{make_secret_service_store(), *dialogs, config::keychain_entry()};
  Dispatcher dispatcher;
  register_commands(dispatcher, services);
  dispatcher.set_state(state->get());
  Worker worker;
  RequestPath requests(dispatcher, loop::worker_then_loop(worker));

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  guint sigint = g_unix_signal_add(SIGINT, on_stop_signal, loop);
  guint sigterm = g_unix_signal_add(SIGTERM, on_stop_signal, loop);
  // A browser that goes away mid-answer must not end the program.
  std::signal(SIGPIPE, SIG_IGN);
  // Room for the connection cap and the vault's files, whatever the session's soft limit.
  bridge::raise_open_file_limit();

  int status = 0;
  {
    bridge::PageFiles page{
        .find = [](std::string_view path) -> std::optional<bridge::PageFiles::File> {
          auto asset = assets::find(path);
          if (!asset) return std::nullopt;
          return bridge::PageFiles::File{std::move(asset->content_type), std::move(asset->body)};
        },
        .content_security_policy = std::string(config::kContentSecurityPolicy),
    };
    bridge::HttpBridge server(requests, std::move(page), bridge::new_token());
    auto port = server.listen(options->port);
    if (!port) {
      print_error("dinlenemedi: " + port.error());
      status = 1;
    } else {
      std::printf("%s\n", server.address().c_str());
      std::fflush(stdout);
      g_main_loop_run(loop);
      server.stop();
    }
    // The command in hand finishes; calls still waiting are dropped with the server.
    worker.stop();
  }

  g_source_remove(sigint);
  g_source_remove(sigterm);
  g_main_loop_unref(loop);

  // Release the vault between calls: the database is closed cleanly.
  {
    auto guard = (*state)->lock(kLockPoisoned);
    guard.take();
  }
  diagnostics::set_sink({});
  return status;
}

}  // namespace orvane
