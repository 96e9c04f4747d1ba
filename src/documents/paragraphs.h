// Rebuilding paragraphs from printed lines.
//
// A PDF's text layer and OCR both give a page as the lines it was printed in. A value that
// the typesetter wrapped ("Atatürk Cad. No: 12" at the end of one line, "Kadıköy" at the
// start of the next) must reach detection as one run of text, so lines are joined back
// into the paragraphs they were wrapped from, by the page's geometry:
//
//   - a line continues the one before when that one was full: the next line's first word
//     would not have fitted after it before the right margin;
//   - a wider gap than the page's usual line spacing, a change of type size, a new block
//     and a line opening with a list marker all start anew (a line ending in a colon does
//     not: "No:" and "Daire:" end lines inside addresses);
//   - a line with a wide gap between words is a table row and stays alone, its cells
//     separated by tabs;
//   - a word hyphenated at a line end is joined without the hyphen when the next line goes
//     on in lower case ("Yıl-" + "maz" → "Yılmaz"); before a capital, a digit or anything
//     else the hyphen is part of the text and is kept ("Tan-" + "Öztürk" → "Tan-Öztürk").
//
// Short lines (an address block, a signature, a centred heading) were not wrapped and stay
// on their own lines. Each paragraph ends with a line feed, and one that was set apart by
// a wider gap than the usual line spacing is followed by an empty line.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace orvane::documents {

// A rectangle on the page, y growing downwards, in any unit used for the whole page.
struct Rect {
  double left = 0, top = 0, right = 0, bottom = 0;
  double width() const { return right - left; }
  double height() const { return bottom - top; }
};

struct PrintedWord {
  std::string text;  // UTF-8
  Rect box;
  // False when the next word on the line follows with no space (a word the producer gave
  // in pieces); the pieces are joined.
  bool space_after = true;
};

struct PrintedLine {
  std::vector<PrintedWord> words;  // left to right
  Rect box;                         // the line's extent
  bool new_block = false;          // the producer saw a new block of text start here
};

// The text of one page, its lines in reading order.
std::string rebuild_paragraphs(std::span<const PrintedLine> lines);

}  // namespace orvane::documents
