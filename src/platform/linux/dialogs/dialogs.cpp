/*
 * Shows file panels through GTK, or answers the same requests from a text file or with a plain
 * cancel when nothing can be shown. make_file_dialogs picks one of the three once, and callers
 * then see only the FileDialogs interface. A native answer arrives from GTK's response signal; the
 * other two go through post_to_loop, so each answer comes from the main loop after the pick call
 * has returned. The loop must therefore be running for a callback to fire.
 */
#include "platform/linux/dialogs/dialogs.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <fstream>
#include <utility>

namespace orvane::dialogs {

namespace {

// G_SOURCE_REMOVE makes this a one-time callback: GLib then drops the source and calls
// delete_posted, which frees the work. Deleting it here as well would free it twice.
gboolean run_posted(gpointer data) {
  auto* work = static_cast<std::function<void()>*>(data);
  (*work)();
  return G_SOURCE_REMOVE;
}

void delete_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

void note(const char* text) {
  std::fprintf(stderr, "orvane: %s\n", text);
  std::fflush(stderr);
}

// One open native panel: keeps the answer until the panel responds.
struct NativePanel {
  GtkFileChooserNative* native = nullptr;
  PathAnswer answer;
};

// Runs once per panel and ends the life of the NativePanel made in show_native. Any response other
// than accept leaves `chosen` empty, which the caller reads as cancelled.
void on_native_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* panel = static_cast<NativePanel*>(data);
  std::optional<std::filesystem::path> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    // The chooser hands over a new reference to the GFile, so it is released below whether or not
    // it has a local path.
    GFile* file = gtk_file_chooser_get_file(reinterpret_cast<GtkFileChooser*>(dialog));
    if (file != nullptr) {
      // A choice without a local path (a remote location) counts as cancelled.
      if (char* path = g_file_get_path(file); path != nullptr) {
        chosen = std::filesystem::path(path);
        g_free(path);
      }
      g_object_unref(file);
    }
  }
  // The answer and the native handle are taken out before the panel is deleted, since both are
  // needed afterwards. The answer runs last, when nothing here depends on the panel any more, so
  // it may open another panel itself.
  PathAnswer answer = std::move(panel->answer);
  GtkFileChooserNative* native = panel->native;
  delete panel;
  // The panel is released after this signal emission has finished.
  post_to_loop([native] { g_object_unref(native); });
  answer(std::move(chosen));
}

void show_native(GtkFileChooserAction action, const FileDialogRequest& request, PathAnswer answer) {
  const bool saving = action == GTK_FILE_CHOOSER_ACTION_SAVE;
  // The native chooser is no widget, so no parent or toplevel list owns it. The reference returned
  // here is ours and is held until on_native_response posts its release.
  GtkFileChooserNative* native = gtk_file_chooser_native_new(
      request.title.c_str(), nullptr, action, saving ? "_Kaydet" : "_Aç", "_Vazgeç");
  auto* chooser = reinterpret_cast<GtkFileChooser*>(native);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (!request.filter_extension.empty()) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, request.filter_name.c_str());
    // Patterns are globs made from the bare extension: "txt" becomes "*.txt". The further
    // extensions join the same filter, so the user sees one entry that matches all of them. With
    // an empty main extension no filter is added and `more_extensions` is not looked at.
    std::string pattern = "*." + request.filter_extension;
    gtk_file_filter_add_pattern(filter, pattern.c_str());
    for (const std::string& extension : request.more_extensions) {
      pattern = "*." + extension;
      gtk_file_filter_add_pattern(filter, pattern.c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);  // the chooser takes the filter
  }
  if (saving) {
    // Replacing an existing file is confirmed here, so the backup may delete it.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!request.proposed_name.empty()) {
      gtk_file_chooser_set_current_name(chooser, request.proposed_name.c_str());
    }
  }
  // Ownership of the heap panel passes to the response handler. It is connected before the dialog
  // is shown, so no response can be missed.
  auto* panel = new NativePanel{native, std::move(answer)};
  g_signal_connect(native, "response", G_CALLBACK(on_native_response), panel);
  gtk_native_dialog_show(reinterpret_cast<GtkNativeDialog*>(native));
}

}  // namespace

void post_to_loop(std::function<void()> work) {
  auto* heap = new std::function<void()>(std::move(work));
  // Default priority puts the work level with ordinary events instead of behind them, as GLib's
  // usual idle priority would.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, heap, delete_posted);
}

bool GtkFileDialogs::available() {
  // GTK is initialised on the first call only; later calls return the remembered result, even if a
  // display has appeared since.
  static const bool ok = gtk_init_check(nullptr, nullptr) != FALSE;
  return ok;
}

void GtkFileDialogs::pick_save_path(const FileDialogRequest& request, PathAnswer answer) {
  show_native(GTK_FILE_CHOOSER_ACTION_SAVE, request, std::move(answer));
}

void GtkFileDialogs::pick_open_path(const FileDialogRequest& request, PathAnswer answer) {
  show_native(GTK_FILE_CHOOSER_ACTION_OPEN, request, std::move(answer));
}

ScriptedFileDialogs::ScriptedFileDialogs(std::filesystem::path answers_file)
    : answers_file_(std::move(answers_file)) {}

// Open and save panels share one counter, so the file's lines follow the order of all panels
// together. The number is used up even when its line is missing: a line appended later at that
// position is not picked up by the next panel.
void ScriptedFileDialogs::answer_next(PathAnswer answer) {
  const std::size_t index = next_++;
  std::optional<std::filesystem::path> chosen;
  std::ifstream in(answers_file_, std::ios::binary);
  std::string line;
  bool found = false;
  for (std::size_t i = 0; i <= index && std::getline(in, line); ++i) found = i == index;
  if (!found) {
    note("dosya penceresi yanıtı yok; iptal edilmiş sayıldı");
  } else {
    // The file is read in binary, so a CRLF ending leaves a carriage return. It goes before the
    // emptiness test; otherwise a blank line would become a path instead of a cancel.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) chosen = std::filesystem::path(line);
  }
  post_to_loop([answer = std::move(answer), chosen = std::move(chosen)]() mutable {
    answer(std::move(chosen));
  });
}

void ScriptedFileDialogs::pick_save_path(const FileDialogRequest&, PathAnswer answer) {
  answer_next(std::move(answer));
}

void ScriptedFileDialogs::pick_open_path(const FileDialogRequest&, PathAnswer answer) {
  answer_next(std::move(answer));
}

void NoFileDialogs::pick_save_path(const FileDialogRequest&, PathAnswer answer) {
  note("ekran yok ve --dialog-answers verilmedi; dosya penceresi iptal edilmiş sayıldı");
  post_to_loop([answer = std::move(answer)] { answer(std::nullopt); });
}

void NoFileDialogs::pick_open_path(const FileDialogRequest& request, PathAnswer answer) {
  pick_save_path(request, std::move(answer));
}

std::unique_ptr<FileDialogs> make_file_dialogs(
    const std::optional<std::filesystem::path>& answers_file) {
  // An answers file is tested first, so a scripted run never tries to initialise GTK.
  if (answers_file) return std::make_unique<ScriptedFileDialogs>(*answers_file);
  if (GtkFileDialogs::available()) return std::make_unique<GtkFileDialogs>();
  return std::make_unique<NoFileDialogs>();
}

}  // namespace orvane::dialogs
