// What the composer marks while the user types: the spans the core would mask in the draft,
// found with the stored rules, dictionary and exceptions against the open conversation's
// table, without storing anything. Offsets are in UTF-16 code units, as the page counts.
#include "commands/command_parts.h"
#include "commands/masking_exceptions.h"
#include "masking/kinds_json.h"

namespace orvane::commands {

namespace {

// UTF-16 units of the UTF-8 bytes [from, to); spans start and end on character boundaries.
std::size_t utf16_units(std::string_view text, std::size_t from, std::size_t to) {
  return utf8::utf16_length(text.substr(from, to - from));
}

Result<Json> live_spans(Vault& vault, const std::optional<std::string>& conversation, const std::string& text) {
  auto masker = vault_masker(vault);
  if (!masker) return fail(masker.error());
  MappingTable table;
  if (conversation) {
    auto stored = vault.mapping_table(*conversation);
    if (!stored) return fail(stored.error());
    table = std::move(*stored);
  }
  std::vector<Candidate> spans = masker->detect(text, &table);
  Json out = Json::array();
  std::size_t byte = 0;
  std::size_t unit = 0;
  for (const Candidate& span : spans) {
    unit += utf16_units(text, byte, span.start);
    const std::size_t length = utf16_units(text, span.start, span.end);
    out.push_back({{"start", unit}, {"end", unit + length}, {"kind", Json(span.kind)}});
    unit += length;
    byte = span.end;
  }
  return out;
}

}  // namespace

void register_live_spans(Dispatcher& d) {
  d.add(Command::sync("masking_spans", [](Args& a) -> SyncRun {
    std::optional<std::string> conversation = a.optional_text("conversationId");
    std::string text = a.text("text");
    return [conversation, text](AppState& state) {
      return state.with_vault([&](Vault& v) { return live_spans(v, conversation, text); });
    };
  }));
}

}  // namespace orvane::commands
