#include "documents/paragraphs.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "core/utf8.h"

namespace orvane::documents {

namespace {

// Distances are in line heights, so the rules hold for any type size and unit.
//
// A gap between two words wider than this is a table's column, not a space, even in
// justified text (whose spaces stretch to about one line height at worst).
constexpr double kCellGap = 1.8;
// A gap between lines this much wider than the page's usual one sets a paragraph apart.
constexpr double kParagraphGap = 0.5;
// A space is about a third of the type size; the margin may be missed by a little more
// where the page's widest line ends short of the true margin.
constexpr double kSpace = 0.35;
constexpr double kMarginSlack = 0.3;
// Lines whose heights differ by more than this ratio are set in different sizes (a wide
// margin: OCR estimates a short line's height roughly, and a heading that is not set apart
// by size is still short).
constexpr double kSizeChange = 1.4;

struct Line {
  const PrintedLine* printed = nullptr;
  std::string text;
  bool table = false;
  double height = 0;
};

// The line's own height: its words' boxes may be ink, taller where accents and cedillas
// stand out ("Şükrü") and lower where no letter rises ("sunarız").
double line_height(const PrintedLine& line) {
  double height = line.box.height();
  if (height <= 0) {
    for (const PrintedWord& word : line.words) height = std::max(height, word.box.height());
  }
  return std::max(height, 1e-6);
}

Line read_line(const PrintedLine& printed) {
  Line line{&printed, {}, false, line_height(printed)};
  for (std::size_t i = 0; i < printed.words.size(); ++i) {
    const PrintedWord& word = printed.words[i];
    line.text += word.text;
    if (i + 1 == printed.words.size()) break;
    const double gap = printed.words[i + 1].box.left - word.box.right;
    if (gap > kCellGap * line.height) {
      line.text += '\t';
      line.table = true;
    } else if (word.space_after || gap > kSpace * line.height) {
      line.text += ' ';
    }
  }
  return line;
}

char32_t first_char(std::string_view text) { return text.empty() ? 0 : utf8::decode(text, 0).code; }
char32_t last_char(std::string_view text) {
  return text.empty() ? 0 : utf8::decode(text, utf8::previous_start(text, text.size())).code;
}

bool is_letter(char32_t c) { return c != 0 && c != utf8::kInvalid && u_isalpha(static_cast<UChar32>(c)); }
bool is_lower(char32_t c) { return c != 0 && c != utf8::kInvalid && u_islower(static_cast<UChar32>(c)); }

bool all_of(std::string_view text, std::string_view allowed) {
  return !text.empty() && text.find_first_not_of(allowed) == std::string_view::npos;
}

// "-", "•", "1.", "2)", "(3)", "a)", "IV." and the like, as a word of their own.
bool list_marker(std::string_view word) {
  static constexpr std::array<std::string_view, 9> kBullets = {"-", "–", "—", "•", "*", "·", "▪", "►", "○"};
  if (std::find(kBullets.begin(), kBullets.end(), word) != kBullets.end()) return true;
  if (word.size() < 2) return false;
  const char end = word.back();
  std::string_view body = word.substr(0, word.size() - 1);
  if (end == ')' && !body.empty() && body.front() == '(') body.remove_prefix(1);
  if (body.empty()) return false;
  if (end == ')') {
    if (all_of(body, "0123456789") && body.size() <= 2) return true;
    if (all_of(body, "ivxIVX") && body.size() <= 4) return true;
    return utf8::count(body) == 1 && is_lower(first_char(body));
  }
  if (end == '.' || end == '-') {
    return (all_of(body, "0123456789") && body.size() <= 2) || (all_of(body, "IVX") && body.size() <= 4);
  }
  return false;
}

bool is_hyphen(char32_t c) { return c == U'-' || c == U'\u2010' || c == U'\u00AD'; }

// Appends the next line's text to a paragraph that ends in the wrapped line.
void append_wrapped(std::string& paragraph, std::string_view next) {
  const char32_t end = last_char(paragraph);
  if (!is_hyphen(end)) {
    paragraph += ' ';
    paragraph += next;
    return;
  }
  const std::size_t hyphen_at = utf8::previous_start(paragraph, paragraph.size());
  const char32_t before = hyphen_at == 0 ? 0 : last_char(std::string_view(paragraph).substr(0, hyphen_at));
  if (hyphen_at == 0 || before == U' ') {
    // A dash standing alone ("Ankara -" / "İstanbul") is punctuation.
    paragraph += ' ';
  } else if (end == U'\u00AD' || (is_letter(before) && is_lower(first_char(next)))) {
    // A word the typesetter broke: the hyphen was only the break.
    paragraph.resize(hyphen_at);
  }
  // Otherwise the hyphen belongs to the text ("Tan-Öztürk", "0532-555"): kept, no space.
  paragraph += next;
}

struct Page {
  double margin = 0;     // the right end of the widest line of running text
  double usual_gap = 0;  // the usual space between consecutive lines
};

Page measure(const std::vector<Line>& lines) {
  Page page;
  std::vector<double> gaps;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].table) continue;
    page.margin = std::max(page.margin, lines[i].printed->box.right);
    if (i == 0 || lines[i - 1].table || lines[i].printed->new_block) continue;
    const double gap = lines[i].printed->box.top - lines[i - 1].printed->box.bottom;
    if (gap >= -0.5 * lines[i].height) gaps.push_back(gap);
  }
  if (!gaps.empty()) {
    // The lower median: of a paragraph's line and the gap after it, the line's.
    const std::size_t middle = (gaps.size() - 1) / 2;
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(middle), gaps.end());
    page.usual_gap = gaps[middle];
  }
  return page;
}

enum class Break { None, Line, Paragraph };

Break break_between(const Line& before, const Line& after, const Page& page) {
  const PrintedLine& a = *before.printed;
  const PrintedLine& b = *after.printed;
  if (after.printed->new_block) return Break::Paragraph;
  const double height = std::max(before.height, after.height);
  const double gap = b.box.top - a.box.bottom;
  if (gap > page.usual_gap + kParagraphGap * height) return Break::Paragraph;
  if (before.table || after.table || a.words.empty() || b.words.empty()) return Break::Line;
  // Above the line before (a new column), or beside it rather than below it.
  if (gap < -0.5 * height || b.box.left >= a.box.right || b.box.right <= a.box.left) return Break::Line;
  if (height > kSizeChange * std::min(before.height, after.height)) return Break::Line;
  if (list_marker(b.words.front().text)) return Break::Line;
  // Wrapped: the next line's first word would not have fitted on this one.
  const double needed = a.box.right + kSpace * height + b.words.front().box.width();
  if (needed <= page.margin - kMarginSlack * height) return Break::Line;
  return Break::None;
}

}  // namespace

std::string rebuild_paragraphs(std::span<const PrintedLine> printed) {
  std::vector<Line> lines;
  lines.reserve(printed.size());
  for (const PrintedLine& line : printed) {
    Line read = read_line(line);
    if (read.text.find_first_not_of(" \t") == std::string::npos) continue;
    lines.push_back(std::move(read));
  }
  const Page page = measure(lines);
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == 0) {
      out += lines[i].text;
      continue;
    }
    switch (break_between(lines[i - 1], lines[i], page)) {
      case Break::None: append_wrapped(out, lines[i].text); break;
      case Break::Line: out += '\n' + lines[i].text; break;
      case Break::Paragraph: out += "\n\n" + lines[i].text; break;
    }
  }
  if (!out.empty()) out += '\n';
  return out;
}

}  // namespace orvane::documents
