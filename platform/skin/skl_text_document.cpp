/*
 * Keeps a text and a parallel list of picture codes, which is either empty or exactly as long as
 * the text; each edit has to preserve that. Edits exchange TextFragments of the same shape, so
 * what Erase returns can go back through Insert. TokenText writes pictures out as tokens, and
 * ParseTokens reads them in again on top of SplitTokens. Positions are not clamped: callers pass
 * from <= to <= size().
 */
#include "platform/skin/skl_text_document.h"

#include <algorithm>
#include <string>

#include "platform/win/wstr.h"

namespace skl {

void TextFragment::Truncate(size_t units) {
  if (units >= text.size()) return;
  text.resize(units);
  if (!codes.empty()) codes.resize(units);
}

// Compacts in place: `out` never passes `i`, so no unit is overwritten before it is read, and
// Truncate cuts the leftover tail.
void TextFragment::RemoveCharacters(const std::function<bool(char16_t)>& drop) {
  size_t out = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (CodeAt(i) < 0 && drop(text[i])) continue;
    text[out] = text[i];
    if (!codes.empty()) codes[out] = codes[i];
    ++out;
  }
  Truncate(out);
}

size_t TextDocument::PictureCount() const {
  return static_cast<size_t>(std::count_if(codes_.begin(), codes_.end(), [](int c) { return c >= 0; }));
}

TextFragment TextDocument::Slice(size_t from, size_t to) const {
  TextFragment out{text_.substr(from, to - from), {}};
  if (!codes_.empty()) {
    const auto first = codes_.begin() + static_cast<std::ptrdiff_t>(from);
    const auto last = codes_.begin() + static_cast<std::ptrdiff_t>(to);
    // A range without pictures gets no codes, even when the document has some elsewhere.
    if (std::any_of(first, last, [](int c) { return c >= 0; })) out.codes.assign(first, last);
  }
  return out;
}

void TextDocument::Insert(size_t at, const TextFragment& piece) {
  if (piece.empty()) return;
  const bool withCodes = !codes_.empty() || !piece.codes.empty();
  if (withCodes) {
    // Must run before the text grows, since it pads to the old length. A picture 5 put into "ab"
    // at 1 turns no codes into -1, -1 and then -1, 5, -1.
    codes_.resize(text_.size(), -1);  // the first picture: every unit so far a character
    const auto where = codes_.begin() + static_cast<std::ptrdiff_t>(at);
    if (piece.codes.empty()) {
      codes_.insert(where, piece.size(), -1);
    } else {
      codes_.insert(where, piece.codes.begin(), piece.codes.end());
    }
  }
  text_.insert(at, piece.text);
}

TextFragment TextDocument::Erase(size_t from, size_t to) {
  TextFragment out = Slice(from, to);
  text_.erase(from, to - from);
  // Codes may stay behind as a row of -1 after the last picture goes; CodeAt and PictureCount
  // answer the same either way.
  if (!codes_.empty()) {
    codes_.erase(codes_.begin() + static_cast<std::ptrdiff_t>(from),
                 codes_.begin() + static_cast<std::ptrdiff_t>(to));
  }
  if (text_.empty()) codes_.clear();
  return out;
}

void TextDocument::Assign(TextFragment content) {
  text_ = std::move(content.text);
  codes_ = std::move(content.codes);
}

std::u16string TextDocument::TokenText(size_t from, size_t to) const {
  if (codes_.empty()) return text_.substr(from, to - from);
  std::u16string out;
  for (size_t i = from; i < to; ++i) {
    if (codes_[i] >= 0) {
      out += TokenFor(codes_[i]);
    } else {
      out += text_[i];
    }
  }
  return out;
}

std::u16string TokenFor(int code) {
  return u"【/" + platform::Utf8ToUtf16(std::to_string(code)) + u"】";
}

// "a【/12】b" gives ("a", -1), ("", 12), ("b", -1). A bracket that opens no complete token joins the
// plain run and the scan resumes one unit later.
std::vector<std::pair<std::u16string, int>> SplitTokens(std::u16string_view text) {
  std::vector<std::pair<std::u16string, int>> out;
  std::u16string plain;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == u'【' && i + 1 < text.size() && text[i + 1] == u'/') {
      size_t j = i + 2;
      int code = 0;
      // The bound on j - i allows at most eight digits, so the code cannot overflow an int; a
      // longer number stays plain text.
      while (j < text.size() && text[j] >= u'0' && text[j] <= u'9' && j - i < 10)
        code = code * 10 + (text[j++] - u'0');
      if (j > i + 2 && j < text.size() && text[j] == u'】') {
        if (!plain.empty()) out.emplace_back(std::move(plain), -1);
        // A moved-from string has unspecified content, so it is emptied before reuse.
        plain.clear();
        out.emplace_back(u"", code);
        i = j + 1;
        continue;
      }
    }
    plain += text[i++];
  }
  if (!plain.empty()) out.emplace_back(std::move(plain), -1);
  return out;
}

TextFragment ParseTokens(std::u16string_view text, const std::function<bool(int)>& knows) {
  TextFragment out;
  for (auto& [plain, code] : SplitTokens(text)) {
    if (code >= 0 && knows && knows(code)) {
      // The first picture gives every unit before it a -1; from then on plain text must add its
      // own below.
      if (out.codes.empty()) out.codes.assign(out.text.size(), -1);
      out.text += kPictureUnit;
      out.codes.push_back(code);
      continue;
    }
    const std::u16string chars = code >= 0 ? TokenFor(code) : plain;
    out.text += chars;
    if (!out.codes.empty()) out.codes.insert(out.codes.end(), chars.size(), -1);
  }
  return out;
}

}  // namespace skl
