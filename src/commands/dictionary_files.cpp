// The dictionary's CSV files. The page reads and writes the CSV text itself (it shows
// what a file will add before anything is stored); these commands only pick the path
// with the shell's panels and move the bytes. Both need the vault open: the names are
// the vault's data.
#include "commands/command_parts.h"
#include "core/utf8.h"
#include "documents/export.h"
#include "documents/extract.h"
#include "vault/vault.h"

namespace orvane::commands {
namespace {

namespace fs = std::filesystem;

// A dictionary file larger than this is not a list of names.
constexpr std::uintmax_t kMaxCsvBytes = 16u * 1024u * 1024u;

Status vault_is_open(AppState& state) {
  auto guard = state.lock(kVaultLockPoisoned);
  if (guard.vault() == nullptr) return fail(AppError::vault_locked());
  return {};
}

Result<std::string> read_csv(const fs::path& path) {
  return read_picked_file(path, kMaxCsvBytes,
                          AppError::other("Dosya bir sözlük listesi için çok büyük (en fazla 16 MB)."));
}

void csv_save(AppState& state, CommandServices& services, std::string text, Reply reply) {
  if (auto open = vault_is_open(state); !open) return reply(Answer::error(open.error()));
  FileDialogRequest request{"Sözlüğü dışa aktar", "CSV dosyası", "csv", "orvane-sozluk.csv", {"CSV"}};
  services.dialogs.pick_save_path(request, [text = std::move(text), reply](std::optional<fs::path> chosen) {
    if (!chosen || chosen->empty()) return reply(Answer::success(null_json()));
    // Written beside the chosen name and renamed over it: never a half-written file.
    if (auto written = documents::write_masked(*chosen, text, documents::ExportFormat::Txt); !written) {
      return reply(Answer::error(written.error()));
    }
    reply(Answer::success(Json(valid_utf8(chosen->string()))));
  });
}

void csv_open(AppState& state, CommandServices& services, Reply reply) {
  if (auto open = vault_is_open(state); !open) return reply(Answer::error(open.error()));
  FileDialogRequest request{"Sözlüğe dosyadan ad al", "CSV ya da metin dosyası", "csv", {}, {"CSV", "txt", "TXT"}};
  services.dialogs.pick_open_path(request, [&state, reply](std::optional<fs::path> chosen) {
    if (!chosen || chosen->empty()) return reply(Answer::success(null_json()));
    if (auto open = vault_is_open(state); !open) return reply(Answer::error(open.error()));
    auto bytes = read_csv(*chosen);
    if (!bytes) return reply(Answer::error(bytes.error()));
    // A spreadsheet saved on Turkish Windows writes Windows-1254: decoded as such, so
    // "İlknur Çağlayan" arrives as written rather than with replacement characters.
    auto text = documents::decode_plain_text(*bytes);
    if (!text) return reply(Answer::error(text.error()));
    reply(Answer::success(Json{{"name", valid_utf8(chosen->filename().string())}, {"text", valid_utf8(*text)}}));
  });
}

}  // namespace

void register_dictionary_files(Dispatcher& d, CommandServices& services) {
  CommandServices* s = &services;
  d.add(Command::async("dictionary_csv_save", [s](Args& a) -> AsyncRun {
    std::string text = a.text("text");
    return [s, text](AppState& state, Reply reply) { csv_save(state, *s, text, std::move(reply)); };
  }));
  d.add(Command::async("dictionary_csv_open", [s](Args&) -> AsyncRun {
    return [s](AppState& state, Reply reply) { csv_open(state, *s, std::move(reply)); };
  }));
}

}  // namespace orvane::commands
