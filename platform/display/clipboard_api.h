// The Win32 clipboard calls for Unicode text, over the display's clipboard: a block set as
// CF_UNICODETEXT belongs to the clipboard from then on, as on Windows.
#pragma once

#include "platform/win/types.h"

inline constexpr UINT CF_UNICODETEXT = 13;

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// Takes a global block holding NUL-terminated UTF-16 text; any other format is refused.
HANDLE SetClipboardData(UINT format, HANDLE block);
// The clipboard's text as a global block the clipboard keeps; null when it holds none.
HANDLE GetClipboardData(UINT format);
