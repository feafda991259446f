// UTF-16 string helpers (WCHAR is char16_t here) and the UTF-8 conversions used at the edges of
// our platform layer (file system, X11, Pango).
#pragma once

#include <string>
#include <string_view>

#include "platform/win/types.h"

namespace platform {

size_t WideLength(const WCHAR* s);
int WideCompare(const WCHAR* a, const WCHAR* b);
int WideCompareNoCase(const WCHAR* a, const WCHAR* b);

// Lossless where the input is valid; invalid sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Text in the thread's ANSI code page (936 once the locale is Chinese, PRC).
std::u16string AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::u16string_view wide);

}  // namespace platform

int _wtoi(const WCHAR* s);
