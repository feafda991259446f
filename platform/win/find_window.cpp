/*
 * Looks a window up by walking the top-level windows and comparing class, then title, through one
 * helper that is given the reading function.
 */
#include "platform/win/find_window.h"

#include <string>

#include "platform/win/window.h"

namespace {

bool TextIs(HWND hwnd, LPCWSTR wanted, int (*read)(HWND, LPWSTR, int)) {
  if (!wanted) return true;
  WCHAR buffer[512] = {};
  read(hwnd, buffer, 512);
  return std::u16string_view(buffer) == std::u16string_view(wanted);
}

}  // namespace

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  HWND found = nullptr;
  platform::EnumTopLevelWindows([&](HWND hwnd) {
    // The callback cannot stop the enumeration, so later windows are passed over to keep the first
    // match.
    if (found) return;
    if (TextIs(hwnd, className, &GetClassNameW) && TextIs(hwnd, windowName, &GetWindowTextW)) found = hwnd;
  });
  return found;
}
