// The words of a text as the context rules read them: maximal runs of letters and
// digits, each with its folded form and its case, and what separates it from the next.
// A word's folded form views the text itself when folding leaves the word as written
// (most words), or else the folded copies the `Words` keeps together in one buffer: no
// word has an allocation of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct Word {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string_view folded;  // `tr_lower` of the word; lives as long as the `Words` and its text
  std::uint32_t chars = 0;  // (a word of four billion characters counts no further)
  bool capitalised = false;  // begins with an uppercase letter
  bool all_caps = false;     // has letters, all uppercase
  bool numeric = false;      // digits only
  bool letters = false;      // letters only
};

class Words {
 public:
  explicit Words(std::string_view text);
  // The words view their own buffer: they stay where they were built.
  Words(const Words&) = delete;
  Words& operator=(const Words&) = delete;

  std::string_view text() const { return text_; }
  std::size_t size() const { return words_.size(); }
  const Word& operator[](std::size_t i) const { return words_[i]; }

  // The text between word i and word i + 1 (or the end of the text).
  std::string_view gap_after(std::size_t i) const;
  // The text between word i - 1 (or the start of the text) and word i.
  std::string_view gap_before(std::size_t i) const;
  // True when word i directly follows an apostrophe glued to the previous word: an
  // inflection suffix ("Yılmaz'ın"), not the rest of a name ("O'Connor").
  bool is_suffix(std::size_t i) const;
  // True when an apostrophe follows word i directly, and not as in a name below.
  bool has_suffix(std::size_t i) const;
  // True when word i is the rest of a name written with an elided article after a capital
  // and an apostrophe ("O'Connor", "D'Amato"): one name, no suffix.
  bool is_elided_name(std::size_t i) const;

 private:
  std::string_view text_;
  std::vector<Word> words_;
  std::string folded_;  // the folded forms that differ from the text, one after another
};

// A gap that keeps two words in one phrase: exactly one space (or no-break space).
bool is_single_space(std::string_view gap);
// A gap with a line break, a tab, two or more spaces or a table bar: a column or line
// boundary that no phrase crosses.
bool is_break(std::string_view gap);
bool is_apostrophe_at(std::string_view text, std::size_t pos);

}  // namespace orvane
