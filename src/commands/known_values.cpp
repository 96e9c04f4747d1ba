#include "commands/known_values.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "masking/folded.h"
#include "masking/turkish.h"

namespace orvane::commands {

namespace {

// A value whose letters and digits are at least this many digits is a number.
constexpr std::size_t kLeastDigits = 7;
// How many separators may stand between two characters of a number.
constexpr std::size_t kMostSeparators = 3;

bool ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool separator(char c) { return c == ' ' || c == '.' || c == '-' || c == '/' || c == '(' || c == ')' || c == '\t'; }

// The value's ASCII letters and digits, upper-cased, when it is a number (a few letters, as
// an IBAN's "TR", and mostly digits, nothing else but separators and a leading "+").
std::optional<std::string> skeleton(std::string_view value) {
  std::string out;
  std::size_t digits = 0;
  for (const char c : value) {
    if (ascii_alnum(c)) {
      out += ascii_upper(c);
      if (ascii_digit(c)) ++digits;
    } else if (!separator(c) && c != '+') {
      return std::nullopt;
    }
  }
  if (digits < kLeastDigits || out.size() - digits > 4) return std::nullopt;
  return out;
}

// The forms a number may be written in: a Turkish phone as "+90 5xx", "0 5xx" or "5xx".
std::vector<std::string> written_forms(const MaskEntry& entry, const std::string& digits) {
  std::vector<std::string> forms = {digits};
  if (entry.kind != EntityKind::Tel) return forms;
  std::string national = digits;
  if (national.starts_with("90") && national.size() == 12) national.erase(0, 2);
  if (national.starts_with("0") && national.size() == 11) national.erase(0, 1);
  if (national.size() == 10) {
    for (std::string form : {"90" + national, "0" + national, national}) {
      if (std::find(forms.begin(), forms.end(), form) == forms.end()) forms.push_back(std::move(form));
    }
  }
  // The longest first: "+90 532 …" is taken whole before "532 …" is looked for.
  std::sort(forms.begin(), forms.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return forms;
}

// The end of `form` written from `start` with separators between its characters, or npos.
std::size_t match_number(std::string_view text, std::size_t start, std::string_view form) {
  std::size_t at = start;
  for (std::size_t i = 0; i < form.size(); ++i) {
    if (i > 0) {
      std::size_t skipped = 0;
      while (at < text.size() && separator(text[at]) && skipped < kMostSeparators) ++at, ++skipped;
    }
    if (at >= text.size() || ascii_upper(text[at]) != form[i]) return std::string_view::npos;
    ++at;
  }
  if (at < text.size() && ascii_alnum(text[at])) return std::string_view::npos;
  return at;
}

// Every span where the number is written, a "+" before it included.
std::vector<Span> number_spans(std::string_view text, const std::vector<std::string>& forms) {
  std::vector<Span> spans;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!ascii_alnum(text[i]) || (i > 0 && ascii_alnum(text[i - 1]))) continue;
    for (const std::string& form : forms) {
      const std::size_t end = match_number(text, i, form);
      if (end == std::string_view::npos) continue;
      const std::size_t start = i > 0 && text[i - 1] == '+' ? i - 1 : i;
      spans.push_back({start, end});
      i = end - 1;
      break;
    }
  }
  return spans;
}

// The spans where the value's folded form stands as whole words, not overlapping.
std::vector<Span> word_spans(std::string_view text, std::string_view value) {
  const std::string needle = fold_key(value);
  if (needle.empty()) return {};
  std::vector<Span> spans;
  for (const Span& span : FoldedText(text).find_all(needle)) {
    if (spans.empty() || span.start >= spans.back().end) spans.push_back(span);
  }
  return spans;
}

std::string replaced(std::string_view text, const std::vector<Span>& spans, std::string_view token) {
  std::string out;
  out.reserve(text.size());
  std::size_t last = 0;
  for (const Span& span : spans) {
    out.append(text.substr(last, span.start - last));
    out.append(token);
    last = span.end;
  }
  out.append(text.substr(last));
  return out;
}

}  // namespace

std::string mask_known_values(std::string text, const MappingTable& table) {
  std::vector<const MaskEntry*> entries;
  for (const MaskEntry& entry : table.entries()) {
    if (!entry.real.empty()) entries.push_back(&entry);
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const MaskEntry* a, const MaskEntry* b) { return a->real.size() > b->real.size(); });
  for (const MaskEntry* entry : entries) {
    const auto digits = skeleton(entry->real);
    const std::vector<Span> spans =
        digits ? number_spans(text, written_forms(*entry, *digits)) : word_spans(text, entry->real);
    if (!spans.empty()) text = replaced(text, spans, entry->token);
  }
  return text;
}

}  // namespace orvane::commands
