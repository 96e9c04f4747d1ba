// Paragraphs rebuilt from printed lines, on pages laid out by hand: every character 6 units
// wide and 10 high, lines 14 apart, the text block 60 characters wide.
#include <gtest/gtest.h>

#include "core/utf8.h"
#include "documents/paragraphs.h"

namespace orvane::documents {
namespace {

constexpr double kChar = 6, kHeight = 10, kPitch = 14;

// A line of `text` on line `row`, starting `indent` characters in; "|" marks a table
// column's gap of eight characters.
PrintedLine line(double row, const std::string& text, double indent = 0, double scale = 1) {
  PrintedLine out;
  double x = indent * kChar;
  const double top = row * kPitch;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(" |", start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    const double width = static_cast<double>(utf8::count(word)) * kChar * scale;
    if (!word.empty()) out.words.push_back({word, {x, top, x + width, top + kHeight * scale}, true});
    x += width + (end < text.size() && text[end] == '|' ? 8 * kChar : kChar) * scale;
    start = end + 1;
  }
  out.box = {out.words.front().box.left, top, out.words.back().box.right, top + kHeight * scale};
  return out;
}

// Filler that fills a line to the margin after `text`.
std::string full(const std::string& text) {
  std::string out = text;
  while (utf8::count(out) + 6 <= 60) out += " dolgu";
  return out;
}

TEST(Paragraphs, WrappedLinesJoinAndShortLinesStay) {
  struct Case {
    const char* what;
    std::vector<PrintedLine> lines;
    std::string text;
  };
  const std::string wrapped = full("Davacı Ayşe");
  const Case cases[] = {
      {"a wrapped name", {line(0, wrapped), line(1, "Yılmaz vekili olarak.")}, wrapped + " Yılmaz vekili olarak.\n"},
      {"an address block of short lines",
       {line(0, full("Sayın")), line(2, "Ahmet Yılmaz"), line(3, "Atatürk Cad. No: 5"), line(4, "Kadıköy/İstanbul")},
       full("Sayın") + "\n\nAhmet Yılmaz\nAtatürk Cad. No: 5\nKadıköy/İstanbul\n"},
      {"list items", {line(0, full("Talepler")), line(1, "1. Davanın kabulü"), line(2, "a) Masraflar")},
       full("Talepler") + "\n1. Davanın kabulü\na) Masraflar\n"},
      {"an address wrapped after a colon", {line(0, full("Adres") + " No:"), line(1, "12 Kadıköy")},
       full("Adres") + " No: 12 Kadıköy\n"},
      {"a table row", {line(0, full("Taraflar")), line(1, "Davacı|Ayşe Yılmaz"), line(2, "Davalı|Can Demir")},
       full("Taraflar") + "\nDavacı\tAyşe Yılmaz\nDavalı\tCan Demir\n"},
      {"a paragraph apart", {line(0, full("Birinci")), line(1, "son satır."), line(3, "İkinci paragraf.")},
       full("Birinci") + " son satır.\n\nİkinci paragraf.\n"},
      {"a larger heading", {line(0, "DİLEKÇE", 0, 1.6), line(1.3, full("Davacı")), line(2.3, "vekili.")},
       "DİLEKÇE\n" + full("Davacı") + " vekili.\n"},
      {"a next word that would have fitted", {line(0, "Ahmet Yılmaz"), line(1, full("Mehmet"))},
       "Ahmet Yılmaz\n" + full("Mehmet") + "\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(rebuild_paragraphs(c.lines), c.text) << c.what;
}

TEST(Paragraphs, AHyphenAtTheLineEnd) {
  struct Case {
    const char* before;  // the wrapped line's last word
    const char* after;   // the next line's first word
    const char* joined;
  };
  const Case cases[] = {
      {"Yıl-", "maz", "Yılmaz"},            // a word broken by syllables
      {"Tan-", "Öztürk", "Tan-Öztürk"},     // a double surname
      {"0532-", "555", "0532-555"},         // digits
      {"Yıl\u00AD", "Maz", "YılMaz"},       // a soft hyphen is only ever a break
      {"-", "İstanbul", "- İstanbul"},      // a dash standing alone
  };
  for (const Case& c : cases) {
    const std::string first = full("Giriş") + " " + c.before;
    const std::vector<PrintedLine> lines = {line(0, first), line(1, std::string(c.after) + " son.")};
    const std::string expected = full("Giriş") + " " + c.joined + " son.\n";
    EXPECT_EQ(rebuild_paragraphs(lines), expected) << c.before << c.after;
  }
}

TEST(Paragraphs, NoLinesGiveNoText) {
  EXPECT_EQ(rebuild_paragraphs({}), "");
}

}  // namespace
}  // namespace orvane::documents
