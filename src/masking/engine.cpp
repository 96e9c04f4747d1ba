/*
 * Swaps detected spans of a text for numbered tokens and records each token with its value in a
 * mapping table that outlives the call. Masking first turns the table's values into a context for
 * the detector, then detects spans, then copies the text from left to right while looking each
 * span up by its folded key. The table's two indexes and its label counters are shared state:
 * inserting fills the indexes, while counters move only when saved entries are loaded or a new
 * token is issued. Restoring needs the table alone, no engine.
 */
#include "masking/engine.h"

#include <algorithm>
#include <limits>

#include "masking/restore.h"
#include "masking/turkish.h"

namespace orvane {

namespace {

// The label an entry's number counts under: the one its token carries when that is one of
// its kind's labels, else the kind's own (a token of another kind's label counts under
// the entry's kind).
std::string_view counted_label(const MaskEntry& entry) {
  std::string_view token = entry.token;
  if (token.starts_with('[')) token.remove_prefix(1);
  // Cutting at the last `_` leaves underscores inside a label alone: "[IBAN_2]" becomes "IBAN_2]"
  // and then "IBAN". Without any `_` the whole remainder is compared.
  const std::string_view label = token.substr(0, token.rfind('_'));
  for (std::string_view candidate : token_labels(entry.kind)) {
    if (candidate == label) return candidate;
  }
  return token_label(entry.kind);
}

// Both arms of a choice with the dictionary, so that neither is copied.
const std::vector<DictEntry>& no_entries() {
  static const std::vector<DictEntry> none;
  return none;
}

}  // namespace

std::string make_token(EntityKind kind, std::uint32_t number) { return make_token(token_label(kind), number); }

std::string make_token(std::string_view label, std::uint32_t number) {
  std::string token = "[";
  token += label;
  token += '_';
  token += std::to_string(number);
  token += ']';
  return token;
}

// Strips any run of brackets, so "[[IBAN_7]]" gives 7, and the value 0 is accepted too.
std::optional<std::uint32_t> token_number(std::string_view token) {
  while (!token.empty() && token.front() == '[') token.remove_prefix(1);
  while (!token.empty() && token.back() == ']') token.remove_suffix(1);
  const std::size_t underscore = token.rfind('_');
  if (underscore == std::string_view::npos) return std::nullopt;
  std::string_view number = token.substr(underscore + 1);
  // Only one sign is dropped; a second `+` fails the digit test below.
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  if (number.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char ch : number) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(ch - '0');
    // Testing after every digit keeps the 64-bit value from wrapping: it is at most 4294967295
    // before the next digit, and 4294967296 already gives none.
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

MappingTable MappingTable::from_entries(std::vector<MaskEntry> entries) {
  MappingTable table;
  table.entries_.reserve(entries.size());
  for (MaskEntry& entry : entries) {
    // An entry whose token has no readable number is still indexed below, but moves no counter.
    if (auto n = token_number(entry.token)) {
      std::uint32_t& counter = table.counters_[std::string(counted_label(entry))];
      // The maximum makes the order of entries irrelevant: numbers 3 and then 1 leave 3, so the
      // next token issued is 4 and repeats neither.
      counter = std::max(counter, *n);
    }
    table.insert(std::move(entry));
  }
  return table;
}

void MappingTable::insert(MaskEntry entry) {
  // The key is taken in a statement of its own because the call below moves the entry away.
  std::string key = fold_key(entry.real);
  insert(std::move(entry), std::move(key));
}

// The key must be the fold of the entry's value, since lookups compare folded keys. The indexes
// hold positions rather than pointers, so they stay right when the vector reallocates.
void MappingTable::insert(MaskEntry entry, std::string key) {
  const std::size_t position = entries_.size();
  key_index_[std::move(key)] = position;
  token_index_[entry.token] = position;
  entries_.push_back(std::move(entry));
}

std::optional<std::string_view> MappingTable::real_for_token(std::string_view token) const {
  const auto found = token_index_.find(std::string(token));
  if (found == token_index_.end()) return std::nullopt;
  return std::string_view(entries_[found->second].real);
}

// The pointer is good only until the table grows, as an append may move the entries.
const MaskEntry* MappingTable::find_by_key(const std::string& key) const {
  const auto found = key_index_.find(key);
  return found == key_index_.end() ? nullptr : &entries_[found->second];
}

std::uint32_t MappingTable::counter(EntityKind kind) const { return counter(token_label(kind)); }

std::uint32_t MappingTable::counter(std::string_view label) const {
  const auto found = counters_.find(std::string(label));
  return found == counters_.end() ? 0 : found->second;
}

// Members are initialised in declaration order, so the detector is built from `dictionary_` after
// the entries were moved into it. A disabled engine still gets a detector, but one built on no
// entries.
MaskingEngine::MaskingEngine(std::vector<DictEntry> dictionary, KindSet enabled_kinds, bool enabled,
                             Detector detector)
    : dictionary_(std::move(dictionary)),
      enabled_kinds_(std::move(enabled_kinds)),
      enabled_(enabled),
      detector_(make_detector(detector, enabled ? dictionary_ : no_entries())) {}

KnownValues MaskingEngine::known(const MappingTable& table) const {
  // Views of the table's values: the detector copies what it keeps, once.
  std::vector<ValueRef> values;
  values.reserve(table.entries().size());
  for (const MaskEntry& entry : table.entries()) values.push_back({entry.real, entry.kind});
  return detector_->known(values);
}

std::vector<Candidate> MaskingEngine::detect(std::string_view text, const MappingTable* table) const {
  // Tested before the context is prepared, so a disabled engine does not walk the table.
  if (!enabled_) return {};
  return detect(text, table != nullptr ? known(*table) : KnownValues());
}

std::vector<Candidate> MaskingEngine::detect(std::string_view text, const KnownValues& known) const {
  if (!enabled_) return {};
  return detector_->detect(text, enabled_kinds_, known);
}

bool MaskingEngine::knows_person(std::string_view name) const { return detector_->knows_person(name); }

MaskOutcome MaskingEngine::mask(std::string_view text, MappingTable& table) const {
  std::vector<Candidate> spans;
  return mask(text, table, spans);
}

MaskOutcome MaskingEngine::mask(std::string_view text, MappingTable& table,
                                std::vector<Candidate>& spans) const {
  if (!enabled_) {
    // Cleared so that a vector the caller reuses does not keep the spans of an earlier text.
    spans.clear();
    return {std::string(text), {}, 0};
  }
  // Taken before any token is issued, and used for both steps, so detection and the choice of a
  // name's owner rest on the same values.
  const KnownValues context = known(table);
  spans = detect(text, context);
  return replace(text, spans, table, context);
}

MaskOutcome MaskingEngine::replace(std::string_view text, const std::vector<Candidate>& spans,
                                   MappingTable& table) const {
  return replace(text, spans, table, known(table));
}

MaskOutcome MaskingEngine::replace(std::string_view text, const std::vector<Candidate>& spans, MappingTable& table,
                                   const KnownValues& known) const {
  MaskOutcome outcome;
  outcome.masked.reserve(text.size());
  // Who a part of a name stands for, from the table as it was before this call's entries.
  const PartOwners owners = detector_->part_owners(text, spans, known);
  // The table only grows: this call's entries are those after the ones it had, copied
  // once at the end.
  const std::size_t had = table.entries_.size();
  // Room for every span to be new, grown geometrically: a conversation's table is masked
  // into many times.
  if (const std::size_t most = had + spans.size(); table.entries_.capacity() < most) {
    // Doubling spares a reallocation on every call: with capacity 100, 90 entries and 15 spans,
    // 105 are needed and 200 reserved. Each span adds at most one entry, so the entries do not
    // move during the loop and references to them hold.
    const std::size_t room = std::max(most, 2 * table.entries_.capacity());
    table.entries_.reserve(room);
    table.key_index_.reserve(room);
    table.token_index_.reserve(room);
  }
  // Issues the label's next number and returns the stored token by reference, which callers append
  // at once. The label is picked while `real` still holds the value, before it is moved into the
  // entry.
  const auto new_entry = [&](EntityKind kind, std::string real, std::string key) -> const std::string& {
    const std::string_view label = token_label_for(kind, real);
    std::uint32_t& counter = table.counters_[std::string(label)];
    ++counter;
    table.insert(MaskEntry{make_token(label, counter), std::move(real), kind, std::string(display_label(kind))},
                 std::move(key));
    return table.entries_.back().token;
  };
  std::size_t last = 0;
  for (const Candidate& c : spans) {
    // Copies the text between the previous span and this one. A span starting before `last` would
    // wrap the subtraction, hence the need for sorted spans without overlaps.
    outcome.masked.append(text.substr(last, c.start - last));
    last = c.end;
    const std::string_view real = text.substr(c.start, c.end - c.start);
    std::string key = fold_key(real);
    // Entries are indexed as they are issued, so a value occurring twice in this text gets its
    // token at the first span and reuses it at the second.
    if (const MaskEntry* existing = table.find_by_key(key)) {
      // A value already in the table keeps its token, whatever kind it is found as now.
      outcome.masked.append(existing->token);
      continue;
    }
    // Reached only when the exact text has no entry, so a part of a name that already has its own
    // token keeps it.
    if (c.kind == EntityKind::Kisi) {
      if (const PeopleIndex::Person* person = owners.owner(key)) {
        const MaskEntry* whole = table.find_by_key(person->key);
        // The owner may not be in the table yet, for instance when known from the dictionary. The
        // entry is then made from the owner's value and key, not the part found, so later parts
        // and the whole name lead to the same token.
        outcome.masked.append(whole != nullptr ? whole->token
                                               : new_entry(EntityKind::Kisi, person->value, person->key));
        continue;
      }
    }
    outcome.masked.append(new_entry(c.kind, std::string(real), std::move(key)));
  }
  outcome.masked.append(text.substr(last));
  outcome.replaced = spans.size();
  outcome.entries.assign(table.entries_.begin() + static_cast<std::ptrdiff_t>(had), table.entries_.end());
  return outcome;
}

std::string MaskingEngine::unmask(std::string_view text, const MappingTable& table) {
  return restore(text, table).text;
}

}  // namespace orvane
