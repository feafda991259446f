/*
 * Turns the raw bytes of a horn message into a link id and a list of coloured text runs. Parse
 * bounds and converts the bytes, finds the tag pair, reads the id from the opening tag and hands
 * the text between the tags to SplitRuns. A failure at any of these steps rejects the whole
 * message, so a caller gets no half-parsed banner.
 */
#include "orvanta/gifts/effects/HornTextParser.h"

#include <cstring>
#include <cwchar>
#include <string>

#include "orvanta/app/core/AppUtil.h"
#include "orvanta/gifts/effects/BannerSegment.h"

namespace {

constexpr size_t kMaxHornBytes = 512;

// Leading decimal digits with an optional sign, as far as they go; 64 bits, so a channel id above
// 2^31 links where it says.
int64_t ReadDecimal(const CString& text, int from) {
  std::string digits;
  for (int i = from; i < text.GetLength(); ++i) {
    const WCHAR ch = text[i];
    if ((ch == u'-' || ch == u'+') && digits.empty()) {
      digits += static_cast<char>(ch);
      continue;
    }
    if (ch < u'0' || ch > u'9') break;
    digits += static_cast<char>(ch);
  }
  // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE would turn
  // a good id into 0.
  errno = 0;
  const long long value = std::strtoll(digits.c_str(), nullptr, 10);
  return errno == ERANGE ? 0 : value;
}

uint32_t ReadHexColour(const CString& text) {
  std::string digits;
  for (int i = 0; i < text.GetLength(); ++i) {
    const WCHAR ch = text[i];
    const bool hex = (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
    if (!hex) break;
    digits += static_cast<char>(ch);
  }
  const unsigned long long value = digits.empty() ? 0 : std::strtoull(digits.c_str(), nullptr, 16);
  // "FF8000" gives 0xFFFF8000. Beyond six digits the low 24 bits count, and no digits at all give
  // opaque black.
  return (static_cast<uint32_t>(value) & 0xFFFFFF) | 0xFF000000;
}

}  // namespace

std::optional<HornText> CHornTextParser::Parse(const char* ansiText, size_t capacity,
                                               const CString& tagWord) {
  if (!ansiText) return std::nullopt;
  const size_t length = strnlen(ansiText, std::min(capacity, kMaxHornBytes));
  // A length equal to the capacity means no NUL was found inside the buffer, so the text may be
  // cut off and is refused. 511 bytes still pass.
  if (length >= kMaxHornBytes || length == capacity) return std::nullopt;
  const CString text = AnsiToWide(std::string(ansiText, length));

  const CString opening = u"[" + tagWord + u"=";
  const int open = text.Find(opening);
  if (open < 0) return std::nullopt;
  const int idAt = open + opening.GetLength();
  const int close = text.Find(u']', idAt);
  if (close < 0) return std::nullopt;
  const int closing = text.Find(u"[/" + tagWord + u"]", close + 1);
  if (closing < 0) return std::nullopt;

  HornText horn;
  horn.linkId = ReadDecimal(text, idAt);
  // Tags with nothing between them still parse, giving an id and no runs.
  if (!SplitRuns(text.Mid(close + 1, closing - close - 1), &horn.runs)) return std::nullopt;
  return horn;
}

bool CHornTextParser::SplitRuns(const CString& shown, std::vector<HornRun>* runs) {
  static const CString kFontOpen = u"[font=", kFontClose = u"[/font]";
  int at = 0;
  while (at < shown.GetLength()) {
    const int font = shown.Find(kFontOpen, at);
    if (font < 0) {
      runs->push_back({shown.Mid(at), BannerSegment::kLilac});
      break;
    }
    // Plain text ahead of a tag becomes its own run, and the next pass starts at the tag.
    // "ab[font=FF0000]cd[/font]e" gives "ab" in lilac, "cd" in 0xFFFF0000 and "e" in lilac.
    if (font > at) {
      runs->push_back({shown.Mid(at, font - at), BannerSegment::kLilac});
      at = font;
      continue;
    }
    const int colourAt = font + kFontOpen.GetLength();
    const int bracket = shown.Find(u']', colourAt);
    if (bracket < 0) return false;
    const int end = shown.Find(kFontClose, bracket + 1);
    if (end < 0) return false;
    const CString run = shown.Mid(bracket + 1, end - bracket - 1);
    if (!run.IsEmpty()) runs->push_back({run, ReadHexColour(shown.Mid(colourAt, bracket - colourAt))});
    at = end + kFontClose.GetLength();
  }
  return true;
}
