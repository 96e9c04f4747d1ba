// Line wraps: text extracted from a document keeps each printed line, so a name, a company,
// an address or an IBAN may run on from the end of one line to the start of the next. A
// line end that only wraps running text reads, for detection, as the one space it
// replaced; a line end between a heading, a table row, a short line (a list entry, a
// signature block) or a blank line and the next keeps values apart as before.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// A line end wraps when the line before it holds running text (at least this many
// characters, a lowercase letter, no tab, table bar or columns aligned with spaces) and the
// line after it is neither blank, nor a table row, nor a heading (letters, none of them
// lowercase), nor a record of its own (a list item, a chat message, a second "label:
// value" line after one); a sentence that ends the line ends it too. One space or
// carriage return beside it goes with it ("\r\n", " \n", "\n "); more make it no wrap.
inline constexpr std::size_t kWrappedLineChars = 30;

// The text with every wrapping line end written as one space, and the way back from its
// offsets to the text's. It views the text when no line end wraps.
class JoinedLines {
 public:
  explicit JoinedLines(std::string_view text);

  bool joined() const { return !removed_.empty() || changed_; }
  std::string_view text() const { return joined() ? std::string_view(joined_) : source_; }

  // The text's offset of the start (or end) of a span that starts (or ends) at `offset` of
  // the joined text: a span that ends before a joined line end ends before it in the text,
  // one that starts after it starts after it.
  std::size_t start_in_source(std::size_t offset) const;
  std::size_t end_in_source(std::size_t offset) const;

 private:
  std::string_view source_;
  std::string joined_;
  bool changed_ = false;
  // Where the joined text lost a byte of the source (a carriage return or a space beside a
  // line end), as offsets of the joined text, ascending.
  std::vector<std::size_t> removed_;
};

}  // namespace orvane
