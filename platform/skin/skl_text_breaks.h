// Where a caret may stand in a text and where its words begin and end, as Pango finds them
// (grapheme clusters and word boundaries), in UTF-16 unit positions. The edits move and select
// with it and the show-rich-edit cuts long lines with it.
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace skl {

class TextBreaks {
 public:
  explicit TextBreaks(std::u16string_view text);

  size_t size() const { return units_; }
  // The caret position before or after `pos`; 0 and size() stay.
  size_t PrevCursor(size_t pos) const;
  size_t NextCursor(size_t pos) const;
  // Ctrl+Left: the start of the word the caret is in or after; Ctrl+Right: the start of the next
  // word, or the end of the text.
  size_t PrevWordStart(size_t pos) const;
  size_t NextWordStart(size_t pos) const;
  // A double click on the character at `pos` (the one before it at the end): the word there, or
  // the run of spaces and marks between two words.
  std::pair<size_t, size_t> WordAt(size_t pos) const;
  // The units of at most `chars` characters of the text, ending where a caret may stand.
  size_t CutBefore(size_t chars) const;
  // The last place a caret may stand within the first `units` units.
  size_t CursorAtOrBefore(size_t units) const;

 private:
  struct Stop {
    size_t unit;  // where the character starts
    bool cursor, wordStart, wordEnd, inWord;
  };
  size_t CharOf(size_t unit) const;  // the character starting at or containing `unit`
  std::vector<Stop> stops_;          // one per character and one for the end
  size_t units_ = 0;
};

}  // namespace skl
