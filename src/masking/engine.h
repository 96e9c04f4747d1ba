// The masking engine: replaces every detected span by a token such as `[KİŞİ_1]` and
// keeps the token-to-value pairs in the conversation's mapping table, so that the same
// value (compared by `fold_key`) gets the same token throughout a conversation and
// tokens can be turned back into the real values. Nothing here fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <memory>

#include "masking/detector.h"
#include "masking/kinds.h"

namespace orvane {

// One row of a mapping table. JSON keys, in order: token, real, kind, kindLabel.
struct MaskEntry {
  std::string token;
  std::string real;
  EntityKind kind = EntityKind::Kisi;
  std::string kind_label;
  friend bool operator==(const MaskEntry&, const MaskEntry&) = default;
};

// "[" + token label + "_" + n + "]".
std::string make_token(EntityKind kind, std::uint32_t number);
std::string make_token(std::string_view label, std::uint32_t number);

// The number after the last `_` of a token (leading `[` and trailing `]` ignored): an
// optional `+`, then ASCII digits, fitting in 32 bits; none otherwise.
std::optional<std::uint32_t> token_number(std::string_view token);

class MappingTable {
 public:
  MappingTable() = default;

  // Indexes the entries in order and sets each label's counter to its highest number. An
  // entry counts under its kind's token label, or under the other label its token carries
  // when the kind has one ("[IBAN_2]" of a tax-number entry).
  static MappingTable from_entries(std::vector<MaskEntry> entries);

  // Appends and indexes the entry (a later entry with the same key or token takes the
  // index over). Counters are not touched.
  void insert(MaskEntry entry);

  // The real value of an issued token (exact text); a view into the table.
  std::optional<std::string_view> real_for_token(std::string_view token) const;
  // The entry holding a folded key, if any.
  const MaskEntry* find_by_key(const std::string& key) const;

  const std::vector<MaskEntry>& entries() const { return entries_; }
  // The highest token number in use for the kind's token label, or a label (0 when none).
  std::uint32_t counter(EntityKind kind) const;
  std::uint32_t counter(std::string_view label) const;
  const std::unordered_map<std::string, std::uint32_t>& counters() const { return counters_; }

 private:
  friend class MaskingEngine;
  void insert(MaskEntry entry, std::string key);

  std::vector<MaskEntry> entries_;
  std::unordered_map<std::string, std::size_t> key_index_;
  std::unordered_map<std::string, std::size_t> token_index_;
  std::unordered_map<std::string, std::uint32_t> counters_;
};

struct MaskOutcome {
  std::string masked;
  std::vector<MaskEntry> entries;  // only those created by this call, in creation order
  std::size_t replaced = 0;        // spans replaced, reused tokens included
};

// Masking is detect → replace: `mask` does both with one context (what the mapping table
// already holds, prepared once); a caller that looks at the spans before replacing them
// (the exception list) calls the two steps itself and detects once.
class MaskingEngine {
 public:
  MaskingEngine(std::vector<DictEntry> dictionary, KindSet enabled_kinds, bool enabled,
                Detector detector = Detector::Current);

  const std::vector<DictEntry>& dictionary() const { return dictionary_; }
  const KindSet& enabled_kinds() const { return enabled_kinds_; }
  bool enabled() const { return enabled_; }

  // The context of one call against this table: its values as they stand now (a later
  // entry of the table is not in it).
  KnownValues known(const MappingTable& table) const;

  // The final candidates for a text (empty when the master switch is off); `table` is
  // the conversation's mapping table, whose values are found again wherever they reappear.
  std::vector<Candidate> detect(std::string_view text, const MappingTable* table = nullptr) const;
  std::vector<Candidate> detect(std::string_view text, const KnownValues& known) const;
  // True when the detector finds this person's name (compared folded) and its parts from
  // the dictionary already, so knowing it again from a table changes nothing `detect` finds.
  bool knows_person(std::string_view name) const;

  // Replaces the spans (sorted by start, free of overlaps, as `detect` gives them for this
  // text and table) by tokens, issuing new ones into the table. With the current detector,
  // a person found by a part of a known name ("Ayşe" after "Ayşe Yılmaz", in the table,
  // the dictionary or earlier in the text) gets the whole name's token, so the AI can tell
  // it is the same person; a part shared by several known people gets a token of its own.
  MaskOutcome replace(std::string_view text, const std::vector<Candidate>& spans, MappingTable& table) const;
  // The same with the context `detect` was given (built from this table, unchanged since).
  MaskOutcome replace(std::string_view text, const std::vector<Candidate>& spans, MappingTable& table,
                      const KnownValues& known) const;

  // `detect` then `replace`.
  MaskOutcome mask(std::string_view text, MappingTable& table) const;
  // `mask` with the final candidates handed back too (the command-line masker shows them).
  MaskOutcome mask(std::string_view text, MappingTable& table,
                   std::vector<Candidate>& spans) const;

  // The text with the table's tokens restored to their real values, in the forms models
  // write them (see `restore`); any other token-shaped text stays as written.
  static std::string unmask(std::string_view text, const MappingTable& table);

 private:
  std::vector<DictEntry> dictionary_;
  KindSet enabled_kinds_;
  bool enabled_;
  std::shared_ptr<const SpanDetector> detector_;
};

}  // namespace orvane
