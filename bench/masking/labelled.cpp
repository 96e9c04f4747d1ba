/*
 * Turns marked-up documents into plain text with byte spans, then measures how well a detector's
 * masking covers those spans. load_labelled hands each file to parse_labelled, which strips the
 * labels while noting where their text lands and collects dictionary and table entries from
 * directive lines. score_corpus masks the resulting text with an engine built for that document,
 * and Score::add compares the two sets of spans byte by byte. Offsets on both sides count bytes of
 * the stripped text, so they must refer to the same doc.text.
 */
#include "labelled.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "masking/turkish.h"

namespace orvane::bench {

namespace {

struct LabelName {
  std::string_view name;
  Label label;
};
constexpr LabelName kLabelNames[] = {
    {"tckn", Label::Tckn}, {"vkn", Label::Vkn},   {"iban", Label::Iban},
    {"tel", Label::Tel},   {"eposta", Label::Eposta}, {"esas", Label::Esas},
    {"kisi", Label::Kisi}, {"kurum", Label::Kurum}, {"adres", Label::Adres},
};

// The name must match exactly: it is not trimmed, so a space after "[[" makes the label unknown.
Label parse_label(std::string_view name, std::size_t line) {
  for (const LabelName& l : kLabelNames) {
    if (l.name == name) return l.label;
  }
  throw std::runtime_error("line " + std::to_string(line) + ": unknown label '" + std::string(name) + "'");
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// `%% sözlük KIND: VALUE` and `%% tablo KIND: VALUE`; other `%%` lines are comments.
void parse_directive(std::string_view line, std::size_t number, LabelledDocument& doc) {
  // The caller has checked for the leading "%%", so two bytes can be dropped.
  line = trim(line.substr(2));
  const bool dictionary = line.starts_with("sözlük ");
  const bool table = line.starts_with("tablo ");
  if (!dictionary && !table) return;
  line.remove_prefix(line.find(' ') + 1);
  // The first colon separates kind and value, so a value can contain colons itself.
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) {
    throw std::runtime_error("line " + std::to_string(number) + ": directive without ':'");
  }
  const auto kind = entity_kind_from_rule_id(trim(line.substr(0, colon)));
  if (!kind) throw std::runtime_error("line " + std::to_string(number) + ": unknown kind");
  const std::string value(trim(line.substr(colon + 1)));
  if (dictionary) {
    doc.dictionary.push_back({value, *kind});
  } else {
    // Numbers run per kind in file order: after two entries of one kind the next gets 3, whatever
    // other kinds lie between.
    std::uint32_t n = 1;
    for (const MaskEntry& e : doc.table) n += e.kind == *kind ? 1u : 0u;
    doc.table.push_back({make_token(*kind, n), value, *kind, std::string(display_label(*kind))});
  }
}

}  // namespace

std::string_view label_name(Label label) {
  for (const LabelName& l : kLabelNames) {
    if (l.label == label) return l.name;
  }
  return "?";
}

// IBANs fall under Vkn and e-mail addresses under Tel. The switch has no default, so compilers can
// warn about a label added without a case.
EntityKind label_kind(Label label) {
  switch (label) {
    case Label::Tckn: return EntityKind::Tckn;
    case Label::Vkn:
    case Label::Iban: return EntityKind::Vkn;
    case Label::Tel:
    case Label::Eposta: return EntityKind::Tel;
    case Label::Esas: return EntityKind::Esas;
    case Label::Kisi: return EntityKind::Kisi;
    case Label::Kurum: return EntityKind::Kurum;
    case Label::Adres: return EntityKind::Adres;
  }
  return EntityKind::Kisi;
}

LabelledDocument parse_labelled(std::string name, std::string_view source) {
  LabelledDocument doc;
  doc.name = std::move(name);
  std::size_t line_number = 0;
  while (!source.empty()) {
    const std::size_t newline = source.find('\n');
    // The newline stays with its line, so the text keeps its line breaks. A directive disappears
    // whole, newline included.
    const std::size_t take = newline == std::string_view::npos ? source.size() : newline + 1;
    std::string_view line = source.substr(0, take);
    source.remove_prefix(take);
    ++line_number;
    if (line.starts_with("%%")) {
      parse_directive(line.substr(0, line.find('\n')), line_number, doc);
      continue;
    }
    while (!line.empty()) {
      const std::size_t open = line.find("[[");
      if (open == std::string_view::npos) {
        doc.text.append(line);
        break;
      }
      doc.text.append(line.substr(0, open));
      const std::size_t colon = line.find(':', open);
      // The search stays within the line, so a label opened on one line and closed on the next is
      // an error.
      const std::size_t close = line.find("]]", open);
      if (colon == std::string_view::npos || close == std::string_view::npos || colon > close) {
        throw std::runtime_error(doc.name + ":" + std::to_string(line_number) + ": unclosed label");
      }
      const Label label = parse_label(line.substr(open + 2, colon - open - 2), line_number);
      const std::string_view value = line.substr(colon + 1, close - colon - 1);
      if (value.empty()) throw std::runtime_error(doc.name + ":" + std::to_string(line_number) + ": empty label");
      // The span is noted before the value is appended, while doc.text.size() is still its start.
      // "Ad [[kisi:Ali]]." becomes "Ad Ali." with the span 3 to 6, the end excluded.
      doc.spans.push_back({doc.text.size(), doc.text.size() + value.size(), label});
      doc.text.append(value);
      line.remove_prefix(close + 2);
    }
  }
  return doc;
}

std::vector<LabelledDocument> load_labelled(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting keeps the documents and the reported misses in a
  // stable order.
  std::sort(files.begin(), files.end());
  std::vector<LabelledDocument> docs;
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    docs.push_back(parse_labelled(path.filename().string(), content.str()));
  }
  return docs;
}

// Kinds are not compared: a labelled phone masked as a person still counts as hidden, and the mask
// as personal. Spans must end within doc.text, since the flags are set without a range check.
void Score::add(const LabelledDocument& doc, const std::vector<Candidate>& masked) {
  const std::string_view text = doc.text;
  std::vector<bool> covered(text.size(), false);
  for (const Candidate& c : masked) std::fill(covered.begin() + static_cast<std::ptrdiff_t>(c.start),
                                              covered.begin() + static_cast<std::ptrdiff_t>(c.end), true);
  std::vector<bool> personal(text.size(), false);
  for (const LabelledSpan& s : doc.spans) {
    std::fill(personal.begin() + static_cast<std::ptrdiff_t>(s.start),
              personal.begin() + static_cast<std::ptrdiff_t>(s.end), true);
  }
  const auto quote = [&](std::size_t start, std::size_t end) {
    std::string out(text.substr(start, end - start));
    std::replace(out.begin(), out.end(), '\n', ' ');
    return "«" + out + "»";
  };
  for (const LabelledSpan& s : doc.spans) {
    Recall& r = recall[s.label];
    ++r.spans;
    std::size_t hidden = 0;
    for (std::size_t i = s.start; i < s.end; ++i) hidden += covered[i] ? 1u : 0u;
    // A label of 11 bytes with 9 hidden is partly visible; with none hidden it adds to spans and
    // misses alone.
    if (hidden == s.end - s.start) {
      ++r.fully_masked;
    } else {
      if (hidden > 0) ++r.partly_visible;
      misses.push_back(doc.name + ": " + std::string(label_name(s.label)) + " " + quote(s.start, s.end));
    }
  }
  for (const Candidate& c : masked) {
    Precision& p = precision[c.kind];
    ++p.masked;
    bool ok = true;
    for (std::size_t i = c.start; i < c.end && ok;) {
      const utf8::Char ch = utf8::decode(text, i);
      // Spaces and punctuation may lie outside the labels: masking "(Ali)" where just "Ali" is
      // labelled is still personal. A character is judged by its first byte.
      if (is_alphanumeric(ch.code) && !personal[i]) ok = false;
      i += ch.length;
    }
    if (ok) {
      ++p.personal;
    } else {
      false_hits.push_back(doc.name + ": " + std::string(rule_id(c.kind)) + " " + quote(c.start, c.end));
    }
  }
}

// Sums counts rather than averaging rates, so frequent labels weigh more: 90 of 100 and 1 of 10
// give 91 of 110.
Score::Recall Score::total_recall() const {
  Recall total;
  for (const auto& [label, r] : recall) {
    total.spans += r.spans;
    total.fully_masked += r.fully_masked;
    total.partly_visible += r.partly_visible;
  }
  return total;
}

Score::Precision Score::total_precision() const {
  Precision total;
  for (const auto& [kind, p] : precision) {
    total.masked += p.masked;
    total.personal += p.personal;
  }
  return total;
}

Score score_corpus(const std::vector<LabelledDocument>& docs, Detector detector) {
  Score s;
  const KindSet all(kAllEntityKinds.begin(), kAllEntityKinds.end());
  for (const LabelledDocument& doc : docs) {
    const MaskingEngine engine(doc.dictionary, all, true, detector);
    // The table starts from this document's own entries, so nothing added while masking one
    // document carries over to the next.
    MappingTable table = MappingTable::from_entries(doc.table);
    std::vector<Candidate> spans;
    engine.mask(doc.text, table, spans);
    s.add(doc, spans);
  }
  return s;
}

}  // namespace orvane::bench
