// The system's plain message box: a caption, a text and one or two buttons, run modally over its
// owner. When the program runs without a screen (started headless) nobody can answer it: the text
// goes to standard error and the default button is the answer.
#pragma once

#include "platform/win/types.h"

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

namespace platform::display {
// False when the program was started without a screen, so windows can be seen by nobody.
bool UserCanSeeWindows();
}  // namespace platform::display
