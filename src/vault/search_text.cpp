#include "vault/search_text.h"

#include <vector>

#include "masking/turkish.h"

namespace orvane {
namespace {

// The letter a Turkish-lowered character is searched as; the character itself when it
// has no plainer form.
char32_t plain_letter(char32_t code) {
  switch (code) {
    case 0x131:  // ı
    case 0xEE:   // î
      return 'i';
    case 0x15F:  // ş
      return 's';
    case 0xE7:  // ç
      return 'c';
    case 0x11F:  // ğ
      return 'g';
    case 0xF6:  // ö
      return 'o';
    case 0xFC:  // ü
    case 0xFB:  // û
      return 'u';
    case 0xE2:  // â
      return 'a';
    default:
      return code;
  }
}

bool is_combining_mark(char32_t code) { return code >= 0x300 && code <= 0x36F; }

// Folds `text` into `out`. With `origins`, each byte appended to `out` gets the range of
// `text` it came from: its character (a mark dropped after it widens it), or the whole
// run of white space for a folded space.
void fold_into(std::string_view text, std::string& out, std::vector<TextRange>* origins) {
  std::string lowered;
  std::size_t space_start = std::string_view::npos;
  const auto flush_space = [&](std::size_t end) {
    if (space_start == std::string_view::npos) return;
    out.push_back(' ');
    if (origins) origins->push_back({space_start, end});
    space_start = std::string_view::npos;
  };
  for (std::size_t pos = 0; pos < text.size();) {
    const utf8::Char c = utf8::decode(text, pos);
    const std::size_t end = pos + c.length;
    if (is_white_space(c.code)) {
      if (space_start == std::string_view::npos) space_start = pos;
      pos = end;
      continue;
    }
    flush_space(pos);
    lowered.clear();
    append_folded(lowered, text, c, pos);
    const utf8::Char low = utf8::decode(lowered, 0);
    const std::size_t before = out.size();
    if (low.code == utf8::kInvalid || low.length != lowered.size()) {
      out += lowered;
    } else if (is_combining_mark(low.code)) {
      if (origins) {
        for (std::size_t i = origins->size(); i > 0 && (*origins)[i - 1].end == pos; --i) (*origins)[i - 1].end = end;
      }
    } else {
      utf8::append(out, plain_letter(low.code));
    }
    if (origins) origins->insert(origins->end(), out.size() - before, TextRange{pos, end});
    pos = end;
  }
  flush_space(text.size());
}

}  // namespace

std::string search_fold(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  fold_into(text, out, nullptr);
  std::size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') + 1 - first);
}

std::optional<TextRange> find_folded(std::string_view text, std::string_view folded_needle) {
  if (folded_needle.empty()) return std::nullopt;
  std::string folded;
  folded.reserve(text.size());
  fold_into(text, folded, nullptr);
  const std::size_t at = folded.find(folded_needle);
  if (at == std::string::npos) return std::nullopt;
  // Only a text that holds the needle pays for the map back to its bytes.
  std::vector<TextRange> origins;
  origins.reserve(folded.size());
  folded.clear();
  fold_into(text, folded, &origins);
  return TextRange{origins[at].start, origins[at + folded_needle.size() - 1].end};
}

namespace {

const std::string kEllipsis = "…";

// The text with every run of white space as one space.
std::string one_space(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_space = false;
  for (std::size_t pos = 0; pos < text.size();) {
    const utf8::Char c = utf8::decode(text, pos);
    if (is_white_space(c.code)) {
      in_space = true;
    } else {
      if (in_space) out.push_back(' ');
      in_space = false;
      out.append(text.substr(pos, c.length));
    }
    pos += c.length;
  }
  if (in_space) out.push_back(' ');
  return out;
}

std::string trim_spaces(std::string text, bool front, bool back) {
  if (back) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
  if (front) {
    const std::size_t first = text.find_first_not_of(' ');
    text.erase(0, first == std::string::npos ? text.size() : first);
  }
  return text;
}

}  // namespace

Snippet make_snippet(std::string_view text, TextRange hit) {
  // Back from the hit by up to kSnippetBefore characters; when the text goes on, start at
  // the first word that begins inside the window.
  std::size_t from = hit.start;
  for (std::size_t n = 0; n < kSnippetBefore && from > 0; ++n) from = utf8::previous_start(text, from);
  const bool cut_front = from > 0;
  if (cut_front && !is_white_space(utf8::decode(text, utf8::previous_start(text, from)).code)) {
    for (std::size_t pos = from; pos < hit.start;) {
      const utf8::Char c = utf8::decode(text, pos);
      pos += c.length;
      if (is_white_space(c.code)) {
        from = pos;
        break;
      }
    }
  }
  // On from the hit by up to kSnippetAfter characters, ending at the last word that ends
  // inside the window.
  std::size_t to = hit.end;
  for (std::size_t n = 0; n < kSnippetAfter && to < text.size(); ++n) to += utf8::decode(text, to).length;
  const bool cut_back = to < text.size();
  if (cut_back && !is_white_space(utf8::decode(text, to).code)) {
    for (std::size_t pos = to; pos > hit.end;) {
      const std::size_t start = utf8::previous_start(text, pos);
      if (is_white_space(utf8::decode(text, start).code)) {
        to = start;
        break;
      }
      pos = start;
    }
  }
  Snippet snippet{trim_spaces(one_space(text.substr(from, hit.start - from)), true, false),
                  one_space(text.substr(hit.start, hit.end - hit.start)),
                  trim_spaces(one_space(text.substr(hit.end, to - hit.end)), false, true)};
  if (cut_front) snippet.before = kEllipsis + snippet.before;
  if (cut_back) snippet.after += kEllipsis;
  return snippet;
}

}  // namespace orvane
