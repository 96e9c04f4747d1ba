// The labelled corpus: documents written with inline markup `[[kind:text]]` (see
// labelled/README.md), turned into plain text plus the labelled spans, and a scorer that
// measures how a detector's spans cover them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "masking/detect.h"
#include "masking/engine.h"

namespace orvane::bench {

// A label's kind as scored: the seven entity kinds, with IBANs and e-mail addresses kept
// apart from the tax numbers and phones they are masked as.
enum class Label { Tckn, Vkn, Iban, Tel, Eposta, Esas, Kisi, Kurum, Adres };

std::string_view label_name(Label label);
EntityKind label_kind(Label label);
inline constexpr Label kAllLabels[] = {Label::Tckn, Label::Vkn,  Label::Iban,  Label::Tel,  Label::Eposta,
                                       Label::Esas, Label::Kisi, Label::Kurum, Label::Adres};

struct LabelledSpan {
  std::size_t start;
  std::size_t end;
  Label label;
};

struct LabelledDocument {
  std::string name;
  std::string text;
  std::vector<LabelledSpan> spans;
  std::vector<DictEntry> dictionary;  // `%% sözlük KIND: VALUE`
  std::vector<MaskEntry> table;       // `%% tablo KIND: VALUE`
};

// Parses one document; throws std::runtime_error naming the line of a markup fault.
LabelledDocument parse_labelled(std::string name, std::string_view source);
// Every `*.txt` of the folder, by name.
std::vector<LabelledDocument> load_labelled(const std::filesystem::path& folder);

// Counts per label (recall) and per detected kind (precision).
struct Score {
  struct Recall {
    std::size_t spans = 0;
    std::size_t fully_masked = 0;
    std::size_t partly_visible = 0;  // some but not all of its bytes masked
  };
  struct Precision {
    std::size_t masked = 0;
    std::size_t personal = 0;  // every letter and digit of the span lies in labelled spans
  };
  std::map<Label, Recall> recall;
  std::map<EntityKind, Precision> precision;
  std::vector<std::string> misses;       // "document: kind «text»"
  std::vector<std::string> false_hits;   // "document: kind «text»"

  void add(const LabelledDocument& doc, const std::vector<Candidate>& masked);
  Recall total_recall() const;
  Precision total_precision() const;
};

// Masks every document with the detector, every rule on, and scores the result.
Score score_corpus(const std::vector<LabelledDocument>& docs, Detector detector);

}  // namespace orvane::bench
