/*
 * Answers 1 for an existing window, 0 for a null or stale handle.
 */
#include "game/app/CopyDataFilter.h"

#include "platform/win/window.h"

int AllowCopyDataMessage(HWND hwnd) {
  return hwnd && IsWindow(hwnd) ? 1 : 0;
}
