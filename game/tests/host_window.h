// A window of the test program standing in for the host.
#pragma once

#include "platform/win/win32.h"

// A small pop-up of a class of its own, answering with `proc`.
inline HWND MakeHostWindow(LPCWSTR className, WNDPROC proc) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  RegisterClassExW(&wc);
  return CreateWindowExW(0, className, u"host", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}
