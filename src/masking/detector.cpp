/*
 * Puts two detectors behind one interface and settles which known person a partial name belongs
 * to. The context from known() is passed to detect(), and again to part_owners() with the spans to
 * be replaced; the PartOwners it returns is then asked about one folded value at a time. The
 * current detector fills its dictionary indexes in the constructor and only reads them afterwards.
 * The seed detector ignores the context and names no owners.
 */
#include "masking/detector.h"

#include "masking/seed_detect.h"
#include "masking/turkish.h"

namespace orvane {

const PeopleIndex::Person* PartOwners::owner(const std::string& key) const {
  if (known_ == nullptr && text_.empty() && dictionary_ == nullptr) return nullptr;
  // A whole known name is nobody's part; most spans are one, and this spares the search.
  if ((known_ != nullptr && known_->has_name(key)) || text_.has_name(key) ||
      (dictionary_ != nullptr && dictionary_->has_name(key))) {
    return nullptr;
  }
  // The value's words, folded (see PeopleIndex::add).
  const std::vector<std::string> words = name_words(key);
  if (words.empty()) return nullptr;
  std::vector<const PeopleIndex::Person*> found;
  if (known_ != nullptr) known_->owners(words, found);
  text_.owners(words, found);
  if (dictionary_ != nullptr) dictionary_->owners(words, found);
  const PeopleIndex::Person* only = nullptr;
  // The same person may turn up in several indexes, so people are compared by key, not by address.
  // With "Ayşe Kaya" and "Mehmet Kaya" known, "Ayşe" has one owner, while "Kaya" has two different
  // keys and gets none.
  for (const PeopleIndex::Person* p : found) {
    if (p->key == key) return nullptr;
    if (only != nullptr && only->key != p->key) return nullptr;
    only = p;
  }
  return only;
}

namespace {

class SeedDetector final : public SpanDetector {
 public:
  explicit SeedDetector(const std::vector<DictEntry>& dictionary) : matcher_(dictionary) {}

  KnownValues known(std::span<const ValueRef>) const override { return KnownValues(); }

  std::vector<Candidate> detect(std::string_view text, const KindSet& enabled, const KnownValues&) const override {
    return detect_seed(text, matcher_, enabled);
  }

  // With no index set, owner() returns null at its first test for every key.
  PartOwners part_owners(std::string_view, std::span<const Candidate>, const KnownValues&) const override {
    return PartOwners();
  }

  bool knows_person(std::string_view) const override { return false; }

 private:
  DictionaryMatcher matcher_;
};

class CurrentDetector final : public SpanDetector {
 public:
  explicit CurrentDetector(const std::vector<DictEntry>& dictionary) : matcher_(dictionary) {
    for (const DictEntry& entry : dictionary) {
      if (entry.kind == EntityKind::Kisi) people_.add(entry.value);
    }
  }

  KnownValues known(std::span<const ValueRef> values) const override { return KnownValues(values); }

  std::vector<Candidate> detect(std::string_view text, const KindSet& enabled,
                                const KnownValues& known) const override {
    return orvane::detect(text, matcher_, enabled, known, &people_);
  }

  PartOwners part_owners(std::string_view text, std::span<const Candidate> spans,
                         const KnownValues& known) const override {
    PeopleIndex text_people;
    for (const Candidate& c : spans) {
      if (c.kind == EntityKind::Kisi) text_people.add(text.substr(c.start, c.end - c.start));
    }
    // The text's index moves into the result, but the other two are held by pointer: `known` and
    // this detector must outlive it.
    return PartOwners(&known.people(), std::move(text_people), &people_);
  }

  bool knows_person(std::string_view name) const override {
    return !people_.empty() && people_.has_name(fold_key(name));
  }

 private:
  DictionaryMatcher matcher_;
  PeopleIndex people_;  // the dictionary's persons
};

}  // namespace

std::shared_ptr<const SpanDetector> make_detector(Detector which, const std::vector<DictEntry>& dictionary) {
  // There is no default case: Current, and a value outside the enum, reach the return below the
  // switch.
  switch (which) {
    case Detector::Seed:
      return std::make_shared<const SeedDetector>(dictionary);
    case Detector::Current:
      break;
  }
  return std::make_shared<const CurrentDetector>(dictionary);
}

}  // namespace orvane
