/*
 * Finds the caret stops and word edges of a UTF-16 text once, in the constructor, by handing Pango
 * a UTF-8 copy and keeping one stop per character plus one for the end. The queries map a unit
 * position to its stop through CharOf, walk to the nearest stop with the wanted flag and answer in
 * units again. The text itself is not kept, so a changed text needs a new object.
 */
#include "platform/skin/skl_text_breaks.h"

#include <pango/pango.h>

#include <algorithm>
#include <string>

namespace skl {

namespace {

bool IsHigh(char16_t c) {
  return c >= 0xD800 && c < 0xDC00;
}
bool IsLow(char16_t c) {
  return c >= 0xDC00 && c < 0xE000;
}

void AppendUtf8(std::string& out, char32_t c) {
  char buf[6];
  const int n = g_unichar_to_utf8(c, buf);
  out.append(buf, n);
}

}  // namespace

TextBreaks::TextBreaks(std::u16string_view text) : units_(text.size()) {
  // One UTF-8 character per character of the text; a lone surrogate stands for U+FFFD.
  std::string utf8;
  // Entry k is the unit where character k starts. It must match Pango's character count, which is
  // why a lone surrogate is replaced and not dropped.
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size();) {
    starts.push_back(i);
    const char16_t c = text[i];
    if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      AppendUtf8(utf8, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      i += 2;
    } else {
      AppendUtf8(utf8, IsHigh(c) || IsLow(c) ? 0xFFFD : c);
      ++i;
    }
  }
  const size_t n = starts.size();
  // Pango fills one entry per character and one for the position after the last.
  std::vector<PangoLogAttr> attrs(n + 1);
  pango_get_log_attrs(utf8.c_str(), static_cast<int>(utf8.size()), -1, pango_language_get_default(),
                      attrs.data(), static_cast<int>(attrs.size()));
  stops_.reserve(n + 1);
  for (size_t i = 0; i <= n; ++i) {
    // Both ends are forced to be caret stops, so the walks over the stops have somewhere to halt.
    stops_.push_back(Stop{i < n ? starts[i] : units_, i == 0 || i == n || attrs[i].is_cursor_position != 0,
                          attrs[i].is_word_start != 0, attrs[i].is_word_end != 0, false});
  }
  // A character is in a word from a word's start up to its end.
  bool in = false;
  for (size_t i = 0; i < n; ++i) {
    // The end is tested before the start, so a character that ends one word and begins the next
    // counts as inside.
    if (stops_[i].wordEnd) in = false;
    if (stops_[i].wordStart) in = true;
    stops_[i].inWord = in;
  }
}

size_t TextBreaks::CharOf(size_t unit) const {
  if (unit >= units_) return stops_.size() - 1;
  // Takes the last stop not after the unit. With a surrogate pair at units 1 and 2, unit 2 gives
  // the stop at 1.
  auto it = std::upper_bound(stops_.begin(), stops_.end(), unit,
                             [](size_t u, const Stop& s) { return u < s.unit; });
  return static_cast<size_t>(it - stops_.begin()) - 1;
}

size_t TextBreaks::PrevCursor(size_t pos) const {
  for (size_t i = std::min(CharOf(pos) + 1, stops_.size()); i-- > 0;)
    if (stops_[i].unit < pos && stops_[i].cursor) return stops_[i].unit;
  return 0;
}

size_t TextBreaks::NextCursor(size_t pos) const {
  for (size_t i = CharOf(pos); i < stops_.size(); ++i)
    if (stops_[i].unit > pos && stops_[i].cursor) return stops_[i].unit;
  return units_;
}

size_t TextBreaks::PrevWordStart(size_t pos) const {
  for (size_t i = std::min(CharOf(pos) + 1, stops_.size()); i-- > 0;)
    if (stops_[i].unit < pos && stops_[i].wordStart) return stops_[i].unit;
  return 0;
}

size_t TextBreaks::NextWordStart(size_t pos) const {
  for (size_t i = CharOf(pos); i < stops_.size(); ++i)
    if (stops_[i].unit > pos && stops_[i].wordStart && i + 1 < stops_.size()) return stops_[i].unit;
  return units_;
}

std::pair<size_t, size_t> TextBreaks::WordAt(size_t pos) const {
  const size_t n = stops_.size() - 1;
  // Without this, n - 1 below would wrap around for an empty text.
  if (n == 0) return {0, 0};
  const size_t c = std::min(CharOf(pos), n - 1);
  size_t s = c, e = c + 1;
  // In "ab  cd", position 2 gives {2, 4}, the two spaces, and position 6 falls back to the last
  // character and gives {4, 6}.
  if (stops_[c].inWord) {
    while (s > 0 && !stops_[s].wordStart) --s;
    while (e < n && !stops_[e].wordEnd && !stops_[e].wordStart) ++e;
  } else {
    while (s > 0 && !stops_[s - 1].inWord) --s;
    while (e < n && !stops_[e].inWord) ++e;
  }
  // Whole clusters only.
  while (s > 0 && !stops_[s].cursor) --s;
  while (e < n && !stops_[e].cursor) ++e;
  return {stops_[s].unit, stops_[e].unit};
}

size_t TextBreaks::CutBefore(size_t chars) const {
  const size_t n = stops_.size() - 1;
  if (chars >= n) return units_;
  // Backs up when the limit falls inside a cluster. The result is 0 when the first cluster alone
  // has more than `chars` characters, so a caller cutting in a loop must handle no progress.
  for (size_t i = chars + 1; i-- > 0;)
    if (stops_[i].cursor) return stops_[i].unit;
  return 0;
}

size_t TextBreaks::CursorAtOrBefore(size_t units) const {
  if (units >= units_) return units_;
  for (size_t i = CharOf(units) + 1; i-- > 0;)
    if (stops_[i].cursor && stops_[i].unit <= units) return stops_[i].unit;
  return 0;
}

}  // namespace skl
