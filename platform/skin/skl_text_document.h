// What a text box holds: a run of units, each a UTF-16 code unit or a picture (an emoticon by its
// code). Positions count units, a picture one unit. Pictures stand in the text as U+FFFC, so word
// and cluster breaks see them as one object character.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace skl {

inline constexpr char16_t kPictureUnit = u'\uFFFC';

// A piece of a document: its units and, where it holds pictures, their codes.
struct TextFragment {
  std::u16string text;     // the units, U+FFFC where a picture stands
  std::vector<int> codes;  // empty when there is no picture; else one a unit: the code, -1 a character

  static TextFragment Plain(std::u16string text) { return TextFragment{std::move(text), {}}; }
  static TextFragment Picture(int code) { return TextFragment{std::u16string(1, kPictureUnit), {code}}; }
  size_t size() const { return text.size(); }
  bool empty() const { return text.empty(); }
  int CodeAt(size_t i) const { return codes.empty() ? -1 : codes[i]; }
  // Keeps the first `units` units.
  void Truncate(size_t units);
  // Drops the characters (never pictures) `drop` says to.
  void RemoveCharacters(const std::function<bool(char16_t)>& drop);
};

class TextDocument {
 public:
  const std::u16string& text() const { return text_; }
  size_t size() const { return text_.size(); }
  // The picture's code at `i`, -1 for a character.
  int CodeAt(size_t i) const { return codes_.empty() ? -1 : codes_[i]; }
  size_t PictureCount() const;

  TextFragment Slice(size_t from, size_t to) const;
  void Insert(size_t at, const TextFragment& piece);
  // Removes [from, to) and hands it back.
  TextFragment Erase(size_t from, size_t to);
  void Assign(TextFragment content);
  // The units of [from, to) as text, pictures as their tokens "【/n】".
  std::u16string TokenText(size_t from, size_t to) const;

 private:
  std::u16string text_;
  std::vector<int> codes_;  // as in TextFragment
};

// The token a picture is written as in text: "【/n】".
std::u16string TokenFor(int code);
// Splits a text into plain runs (code -1) and number tokens (their code), in order.
std::vector<std::pair<std::u16string, int>> SplitTokens(std::u16string_view text);
// A text read back into units: the tokens of codes `knows` accepts become pictures, other tokens
// stay as their characters.
TextFragment ParseTokens(std::u16string_view text, const std::function<bool(int)>& knows);

}  // namespace skl
