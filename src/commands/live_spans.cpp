// What the composer marks while the user types: the spans the core would mask in the draft,
// found with the stored rules, dictionary and exceptions against the open conversation's
// table, without storing anything. Offsets are in UTF-16 code units, as the page counts.
//
// The page may ask about only the paragraphs around an edit. Names found elsewhere in the
// draft change what is found there (a part of a known name is masked too), so the page
// sends the names it has marked in the rest of the draft, and they count as known here
// as the conversation's own names do.
#include <algorithm>

#include "commands/command_parts.h"
#include "commands/masking_exceptions.h"
#include "masking/kinds_json.h"

namespace orvane::commands {

namespace {

// The bounds of one call. The command runs on the one worker that every command waits
// for (a lock among them): a draft or a list of names far past anything typed would hold
// it for seconds. A draft is marked paragraph by paragraph; the names are those marked
// in the rest of the draft.
constexpr std::size_t kMaxDraftBytes = std::size_t{1} << 20;
constexpr std::size_t kMaxKnownNames = 2000;
constexpr std::size_t kMaxKnownNameBytes = 256;

constexpr std::string_view kDraftTooLongText =
    "Taslak canlı işaretleme için çok uzun (en fazla 1 MB). Gönderirken yine maskelenir; önizlemeden "
    "kontrol edin.";
constexpr std::string_view kTooManyNamesText =
    "Taslakta işaretlenen ad sayısı canlı işaretleme için çok fazla (en fazla 2.000 ad, her biri en fazla "
    "256 bayt). Gönderirken yine maskelenir; önizlemeden kontrol edin.";

Status within_bounds(const std::string& text, const std::vector<std::string>& known) {
  if (text.size() > kMaxDraftBytes) return fail(AppError::other(std::string(kDraftTooLongText)));
  const bool name_too_long =
      std::any_of(known.begin(), known.end(), [](const std::string& n) { return n.size() > kMaxKnownNameBytes; });
  if (known.size() > kMaxKnownNames || name_too_long) return fail(AppError::other(std::string(kTooManyNamesText)));
  return {};
}

// UTF-16 units of the UTF-8 bytes [from, to); spans start and end on character boundaries.
std::size_t utf16_units(std::string_view text, std::size_t from, std::size_t to) {
  return utf8::utf16_length(text.substr(from, to - from));
}

// The `known` argument: a list of names.
Decoded<std::vector<std::string>> names_from_json(const Json& value) {
  if (!value.is_array()) return std::unexpected(wrong_type("liste", value));
  std::vector<std::string> names;
  names.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (!value[i].is_string()) return std::unexpected("`known[" + std::to_string(i) + "]`: " + wrong_type("metin", value[i]));
    names.push_back(value[i].get<std::string>());
  }
  return names;
}

Result<Json> live_spans(Vault& vault, const std::optional<std::string>& conversation, const std::string& text,
                        const std::vector<std::string>& known) {
  auto masker = vault_masker(vault);
  if (!masker) return fail(masker.error());
  MappingTable table;
  if (conversation) {
    auto stored = vault.mapping_table(*conversation);
    if (!stored) return fail(stored.error());
    table = std::move(*stored);
  }
  // Only detection reads this copy of the table, and only its values and kinds: the
  // names carry no token and nothing is stored. A name the dictionary holds is left out:
  // it and its parts are found already, and each name costs the search a few microseconds
  // (a long draft sends hundreds).
  for (const std::string& name : known) {
    if (!masker->engine().knows_person(name)) table.insert(MaskEntry{"", name, EntityKind::Kisi, ""});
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
    auto known = a.optional_value<std::vector<std::string>>("known", names_from_json).value_or(std::vector<std::string>{});
    return [conversation, text, known](AppState& state) -> Result<Json> {
      if (auto bounded = within_bounds(text, known); !bounded) return fail(bounded.error());
      return state.with_vault([&](Vault& v) { return live_spans(v, conversation, text, known); });
    };
  }));
}

}  // namespace orvane::commands
