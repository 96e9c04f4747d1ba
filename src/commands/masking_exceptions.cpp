/*
 * Keeps a list of values that masking leaves as written, and applies it over the engine's
 * detection. The list is stored in the user's spelling, while comparison goes through fold_key on
 * both sides, so two spellings with one folded form count as the same exception. vault_masker
 * reads the engine and the list from the vault and joins them in an ExceptionMasker, which folds
 * the list once, when it is built. A masker already built doesn't see later changes to the list.
 */
#include "commands/masking_exceptions.h"

#include <algorithm>

#include "commands/command_parts.h"
#include "masking/turkish.h"
#include "vault/text.h"

namespace orvane::commands {

namespace {

// The exceptions, as a JSON list of texts.
constexpr std::string_view kExceptionsKey = "masking_exceptions";

bool same_value(const std::string& a, const std::string& b) { return fold_key(a) == fold_key(b); }

// The check is on the folded form, so a value that folds to nothing is refused even when the
// trimmed text is not empty. Adding a value already listed succeeds without a write, and the first
// spelling stays.
Status add_exception(Vault& vault, std::string_view text) {
  const std::string value(vault_text::trim(text));
  if (fold_key(value).empty()) return fail(AppError::other("Maskelenmeyecek değer boş olamaz."));
  auto values = masking_exceptions(vault);
  if (!values) return fail(values.error());
  if (std::ranges::any_of(*values, [&](const std::string& v) { return same_value(v, value); })) return {};
  values->push_back(value);
  return store_text_list(vault, kExceptionsKey, *values);
}

Status remove_exception(Vault& vault, const std::string& value) {
  auto values = masking_exceptions(vault);
  if (!values) return fail(values.error());
  // Drops every entry with the same folded form. A value that isn't listed is no error: the list
  // is written back as it was.
  std::erase_if(*values, [&](const std::string& v) { return same_value(v, value); });
  return store_text_list(vault, kExceptionsKey, *values);
}

}  // namespace

ExceptionMasker::ExceptionMasker(std::shared_ptr<const MaskingEngine> engine, const std::vector<std::string>& exceptions)
    : engine_(std::move(engine)) {
  for (const std::string& value : exceptions) keys_.insert(fold_key(value));
  // An entry that folds to nothing would except any span that also folds to nothing. Without it,
  // an empty set means that no exception applies, which excepted and mask use as a shortcut.
  keys_.erase(std::string());
}

bool ExceptionMasker::excepted(std::string_view value) const {
  return !keys_.empty() && keys_.contains(fold_key(value));
}

std::vector<Candidate> ExceptionMasker::detect(std::string_view text, const MappingTable* table) const {
  std::vector<Candidate> spans = engine_->detect(text, table);
  std::erase_if(spans, [&](const Candidate& c) { return excepted(text.substr(c.start, c.end - c.start)); });
  return spans;
}

MaskOutcome ExceptionMasker::mask(std::string_view text, MappingTable& table) const {
  if (keys_.empty()) return engine_->mask(text, table);
  // The known values are taken from the table once, so detection and replacement work from the
  // same set.
  const KnownValues known = engine_->known(table);
  std::vector<Candidate> spans = engine_->detect(text, known);
  const bool any = std::ranges::any_of(
      spans, [&](const Candidate& c) { return excepted(text.substr(c.start, c.end - c.start)); });
  if (!any) return engine_->replace(text, spans, table, known);
  // Each piece between excepted values is masked on its own; a piece is shorter than the
  // text, so the recursion ends, and a value that only shows in a piece is checked too.
  MaskOutcome out;
  // End of the text already written to the output. With a 20-byte text and one excepted span at
  // [10, 14), bytes 0 to 10 are masked as a piece, the value is copied, and 14 to 20 are masked as
  // the last piece.
  std::size_t at = 0;
  const auto piece = [&](std::size_t from, std::size_t to) {
    if (from >= to) return;
    MaskOutcome part = mask(text.substr(from, to - from), table);
    out.masked += part.masked;
    out.replaced += part.replaced;
    std::ranges::move(part.entries, std::back_inserter(out.entries));
  };
  for (const Candidate& c : spans) {
    // A span that starts inside an excepted value already copied is passed over, so no text is
    // written twice. Spans that are not excepted are passed over too: the piece around them is
    // detected again by the recursive call.
    if (c.start < at) continue;
    std::string_view value = text.substr(c.start, c.end - c.start);
    if (!excepted(value)) continue;
    piece(at, c.start);
    out.masked += value;
    at = c.end;
  }
  piece(at, text.size());
  return out;
}

Result<std::vector<std::string>> masking_exceptions(Vault& vault) {
  return stored_text_list(vault, kExceptionsKey);
}

Result<ExceptionMasker> vault_masker(Vault& vault) {
  auto engine = vault.masking_engine();
  if (!engine) return fail(engine.error());
  auto exceptions = masking_exceptions(vault);
  if (!exceptions) return fail(exceptions.error());
  return ExceptionMasker(std::move(*engine), *exceptions);
}

void register_masking_exceptions(Dispatcher& d) {
  d.add(Command::sync("masking_exceptions_list", [](Args&) -> SyncRun {
    return [](AppState& state) {
      return on_vault(state, [](Vault& v) { return masking_exceptions(v); });
    };
  }));
  d.add(Command::sync("masking_exceptions_add", [](Args& a) -> SyncRun {
    std::string value = a.text("value");
    return [value](AppState& state) {
      return on_vault(state, [&](Vault& v) { return add_exception(v, value); });
    };
  }));
  d.add(Command::sync("masking_exceptions_remove", [](Args& a) -> SyncRun {
    std::string value = a.text("value");
    return [value](AppState& state) {
      return on_vault(state, [&](Vault& v) { return remove_exception(v, value); });
    };
  }));
}

}  // namespace orvane::commands
