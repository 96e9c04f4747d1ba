// The document commands: a file becomes the input of a conversation.
//
//   document_open (async)      the native open panel; the chosen file starts a job
//   document_import_begin      a file sent by the page in chunks (the browser has bytes,
//   document_import_chunk      not paths): announce name and size, send base64 chunks,
//   document_import_end        then start the job
//   document_status            a job's state and page progress; its text once done
//   document_cancel            stops a running job
//   document_agree_ocr         the user agreed to a long OCR the job asked about
//   document_discard           forgets a job
//   document_commit            stores the job's text as a user message (masked or not),
//                              the new mask entries and the file, in one transaction
//   document_list              a conversation's stored files
//   document_export (async)    the masked text of a stored file, as TXT or DOCX, through
//                              the native save panel
//
// Extraction runs in a confined process per job, watched by the job's own thread; the page
// polls `document_status`, which works the same over the window bridge and the HTTP
// bridge. The jobs are a companion of the open vault (AppState): locking the vault stops
// and forgets every one of them with its file and text, and a later unlock starts with
// none. Every command but cancel and discard needs the open vault.
#include <openssl/evp.h>

#include <fstream>
#include <memory>

#include "commands/command_parts.h"
#include "commands/masking_exceptions.h"
#include "commands/repeatable.h"
#include "core/utf8.h"
#include "documents/errors.h"
#include "documents/export.h"
#include "documents/jobs.h"
#include "documents/limits.h"
#include "vault/vault.h"

namespace orvane::commands {

namespace {

namespace fs = std::filesystem;
using documents::Jobs;

constexpr const char* kOpenTitle = "Belge ekle";
constexpr const char* kOpenFilter = "Belgeler (PDF, DOCX, UDF, TXT, PNG, JPEG, TIFF)";
constexpr const char* kSaveTitle = "Maskeli belgeyi kaydet";

Result<std::string> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0) return fail(AppError::other("belge parçası bozuk geldi"));
  std::string out(text.size() / 4 * 3, '\0');
  const int written = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(text.data()),
                                      static_cast<int>(text.size()));
  if (written < 0) return fail(AppError::other("belge parçası bozuk geldi"));
  // EVP_DecodeBlock counts the bytes the padding stands for.
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') ++padding;
  if (text.size() > 1 && text[text.size() - 2] == '=') ++padding;
  out.resize(static_cast<std::size_t>(written) - padding);
  return out;
}

Result<std::string> read_whole_file(const fs::path& path) {
  return read_picked_file(path, documents::kMaxFileBytes, documents::errors::too_large());
}

Json view_json(const documents::JobView& view) {
  Json out = Json::object();
  out["state"] = documents::job_state_name(view.state);
  out["name"] = view.name;
  out["kind"] = view.kind ? Json(documents::kind_name(*view.kind)) : Json(nullptr);
  out["pages"] = view.pages;
  out["donePages"] = view.done_pages;
  out["ocrPages"] = view.ocr_pages;
  out["text"] = view.text ? Json(*view.text) : Json(nullptr);
  Json readings = Json::array();
  for (const documents::PageReading& reading : view.readings) {
    readings.push_back({{"ocr", reading.ocr},
                        {"confidence", reading.ocr ? Json(reading.confidence) : Json(nullptr)},
                        {"doubtful", reading.doubtful}});
  }
  out["readings"] = std::move(readings);
  out["error"] = view.error ? Json(view.error->display()) : Json(nullptr);
  out["question"] = view.question ? Json{{"pages", view.question->pages}, {"minutes", view.question->minutes}}
                                  : Json(nullptr);
  return out;
}

// Runs `operation` with the open vault and its document jobs; VaultLocked when locked.
template <class Operation>
auto with_jobs(AppState& state, Operation&& operation) -> decltype(operation(std::declval<Vault&>(),
                                                                             std::declval<Jobs&>())) {
  auto guard = state.lock(kVaultLockPoisoned);
  if (guard.vault() == nullptr) return fail(AppError::vault_locked());
  return operation(*guard.vault(), *guard.companion<Jobs>());
}

// Runs `operation` on the jobs when the vault is open and has any; nothing otherwise.
template <class Operation>
void on_existing_jobs(AppState& state, Operation&& operation) {
  auto guard = state.lock(kVaultLockPoisoned);
  if (auto jobs = guard.existing_companion<Jobs>()) operation(*jobs);
}

AppError no_such_job() { return AppError::other("belge bulunamadı"); }

// "metin" when the text came from the file's own text, "ocr" when any page was read from
// an image, "bos" when nothing readable was found.
std::string_view file_status(const documents::Extraction& extraction) {
  if (extraction.text.empty()) return "bos";
  return extraction.ocr_pages > 0 ? "ocr" : "metin";
}

Result<Json> commit(Vault& vault, Jobs& jobs, const std::string& job_id, const std::string& conversation,
                    bool masked, const std::optional<std::string>& request_id) {
  // A repeat: the job was discarded when the first run stored its text.
  auto earlier = earlier_answer(vault, request_id);
  if (!earlier) return fail(earlier.error());
  if (*earlier) return std::move(**earlier);
  auto finished = jobs.finished(job_id);
  if (!finished) return fail(finished.error());
  const std::string& text = finished->extraction->text;
  if (text.empty()) return fail(AppError::other("Belgede okunabilir metin bulunamadı."));
  auto table = vault.mapping_table(conversation);
  if (!table) return fail(table.error());
  MaskOutcome outcome{text, {}, 0};
  if (masked) {
    auto engine = vault_masker(vault);
    if (!engine) return fail(engine.error());
    outcome = engine->mask(text, *table);
  }
  Json answer = preview_json(outcome.masked, outcome.replaced, *table);
  const std::string answer_text = answer.dump();
  const MessageMeta meta = with_request({.delivery = "stored", .masked = masked}, request_id, answer_text);
  std::string message_id;
  Status stored = vault.in_transaction([&]() -> Status {
    auto message = vault.append_message(conversation, "user", text, outcome.masked, meta);
    if (!message) return fail(message.error());
    message_id = *message;
    if (auto saved = vault.save_mask_entries(conversation, outcome.entries); !saved) return saved;
    NewFile file{conversation,
                 *message,
                 std::string(finished->name),
                 std::string(documents::kind_name(finished->kind)),
                 std::string(file_status(*finished->extraction)),
                 static_cast<std::int64_t>(utf8::count(text)),
                 std::string(finished->bytes)};
    auto added = vault.add_file(file);
    if (!added) return fail(added.error());
    return {};
  });
  if (!stored) return fail(stored.error());
  jobs.discard(job_id);
  answer["messageId"] = message_id;
  return answer;
}

// "dilekce.pdf" -> "dilekce-maskeli.docx".
std::string proposed_export_name(const std::string& name, documents::ExportFormat format) {
  const fs::path original(name);
  std::string stem = original.stem().string();
  if (stem.empty()) stem = "belge";
  return stem + "-maskeli." + std::string(documents::export_extension(format));
}

void document_open(AppState& state, CommandServices& services, Reply reply) {
  {
    auto guard = state.lock(kVaultLockPoisoned);
    if (guard.vault() == nullptr) return reply(Answer::error(AppError::vault_locked()));
  }
  FileDialogRequest request{kOpenTitle, kOpenFilter, "pdf", {},
                            {"docx", "udf", "txt", "png", "jpg", "jpeg", "tif", "tiff",
                             "PDF", "DOCX", "UDF", "TXT", "PNG", "JPG", "JPEG", "TIF", "TIFF"}};
  services.dialogs.pick_open_path(request, [&state, reply](std::optional<fs::path> chosen) {
    if (!chosen || chosen->empty()) return reply(Answer::success(null_json()));
    Result<Json> started = with_jobs(state, [&](Vault&, Jobs& jobs) -> Result<Json> {
      auto bytes = read_whole_file(*chosen);
      if (!bytes) return fail(bytes.error());
      const std::string name = valid_utf8(chosen->filename().string());
      auto id = jobs.start(name, std::move(*bytes));
      if (!id) return fail(id.error());
      return Json{{"jobId", *id}, {"name", name}};
    });
    reply(started ? Answer::success(std::move(*started)) : Answer::error(started.error()));
  });
}

void document_export(AppState& state, CommandServices& services, const std::string& file_id,
                     documents::ExportFormat format, Reply reply) {
  std::string name;
  std::string masked;
  Status found = state.with_vault([&](Vault& vault) -> Status {
    auto file = vault.file(file_id);
    if (!file) return fail(file.error());
    auto sent = vault.file_sent_text(file_id);
    if (!sent) return fail(sent.error());
    if (!*sent) return fail(AppError::other("Bu belgenin gönderilen metni kaydedilmemiş."));
    name = file->name;
    masked = std::move(**sent);
    return {};
  });
  if (!found) return reply(Answer::error(found.error()));
  const bool docx = format == documents::ExportFormat::Docx;
  FileDialogRequest request{kSaveTitle, docx ? "Word belgesi" : "Metin belgesi",
                            std::string(documents::export_extension(format)),
                            proposed_export_name(name, format), {}};
  // The masked text is what leaves the device anyway; it is kept while the panel is open
  // and written even if the vault is locked meanwhile.
  services.dialogs.pick_save_path(request, [masked = std::move(masked), format, reply](std::optional<fs::path> chosen) {
    if (!chosen || chosen->empty()) return reply(Answer::success(null_json()));
    if (auto written = documents::write_masked(*chosen, masked, format); !written) {
      return reply(Answer::error(written.error()));
    }
    reply(Answer::success(Json(valid_utf8(chosen->string()))));
  });
}

Decoded<documents::ExportFormat> export_format_from_json(const Json& value) {
  if (!value.is_string()) return std::unexpected(wrong_type("metin", value));
  auto format = documents::export_format_from_name(value.get<std::string>());
  if (!format) return std::unexpected("bilinmeyen biçim: " + value.get<std::string>());
  return *format;
}

}  // namespace

void register_documents(Dispatcher& d, CommandServices& services) {
  CommandServices* s = &services;

  d.add(Command::async("document_open", [s](Args&) -> AsyncRun {
    return [s](AppState& state, Reply reply) { document_open(state, *s, std::move(reply)); };
  }));
  d.add(Command::sync("document_import_begin", [](Args& a) -> SyncRun {
    std::string name = a.text("name");
    std::uint32_t size = a.u32("size");
    return [name, size](AppState& state) {
      return with_jobs(state, [&](Vault&, Jobs& jobs) -> Result<Json> {
        auto id = jobs.begin(valid_utf8(name), size);
        if (!id) return fail(id.error());
        return Json(*id);
      });
    };
  }));
  d.add(Command::sync("document_import_chunk", [](Args& a) -> SyncRun {
    std::string id = a.text("jobId");
    std::string data = a.text("data");
    return [id, data](AppState& state) {
      return with_jobs(state, [&](Vault&, Jobs& jobs) -> Result<Json> {
        auto bytes = decode_base64(data);
        if (!bytes) {
          jobs.discard(id);
          return fail(bytes.error());
        }
        if (auto appended = jobs.append(id, *bytes); !appended) return fail(appended.error());
        return null_json();
      });
    };
  }));
  d.add(Command::sync("document_import_end", [](Args& a) -> SyncRun {
    std::string id = a.text("jobId");
    return [id](AppState& state) {
      return with_jobs(state, [&](Vault&, Jobs& jobs) -> Result<Json> {
        if (auto finished = jobs.finish(id); !finished) return fail(finished.error());
        return null_json();
      });
    };
  }));
  d.add(Command::sync("document_status", [](Args& a) -> SyncRun {
    std::string id = a.text("jobId");
    return [id](AppState& state) {
      return with_jobs(state, [&](Vault&, Jobs& jobs) -> Result<Json> {
        auto view = jobs.view(id);
        if (!view) return fail(no_such_job());
        return view_json(*view);
      });
    };
  }));
  d.add(Command::sync("document_cancel", [](Args& a) -> SyncRun {
    std::string id = a.text("jobId");
    return [id](AppState& state) -> Result<Json> {
      // Stopping work needs no open vault (a locked one has no jobs left to stop).
      on_existing_jobs(state, [&](Jobs& jobs) { jobs.cancel(id); });
      return null_json();
    };
  }));
  d.add(Command::sync("document_agree_ocr", [](Args& a) -> SyncRun {
    std::string id = a.text("jobId");
    return [id](AppState& state) {
      return with_jobs(state, [&](Vault&, Jobs& jobs) -> Result<Json> {
        if (auto agreed = jobs.agree_to_ocr(id); !agreed) return fail(agreed.error());
        return null_json();
      });
    };
  }));
  d.add(Command::sync("document_discard", [](Args& a) -> SyncRun {
    std::string id = a.text("jobId");
    return [id](AppState& state) -> Result<Json> {
      on_existing_jobs(state, [&](Jobs& jobs) { jobs.discard(id); });
      return null_json();
    };
  }));
  d.add(Command::sync("document_commit", [](Args& a) -> SyncRun {
    std::string id = a.text("jobId");
    std::string conversation = a.text("conversationId");
    bool masked = a.boolean("masked");
    std::optional<std::string> request_id = request_id_arg(a);
    return [id, conversation, masked, request_id](AppState& state) {
      return with_jobs(state,
                       [&](Vault& vault, Jobs& jobs) { return commit(vault, jobs, id, conversation, masked, request_id); });
    };
  }));
  d.add(Command::sync("document_list", [](Args& a) -> SyncRun {
    std::string id = a.text("conversationId");
    return [id](AppState& state) {
      return on_vault(state, [&](Vault& v) { return v.conversation_files(id); },
                      [](const std::vector<StoredFile>& files) {
                        Json out = Json::array();
                        for (const StoredFile& file : files) out.push_back(to_json(file));
                        return out;
                      });
    };
  }));
  d.add(Command::async("document_export", [s](Args& a) -> AsyncRun {
    std::string id = a.text("fileId");
    documents::ExportFormat format = a.value<documents::ExportFormat>("format", export_format_from_json);
    return [s, id, format](AppState& state, Reply reply) {
      document_export(state, *s, id, format, std::move(reply));
    };
  }));
}

}  // namespace orvane::commands
