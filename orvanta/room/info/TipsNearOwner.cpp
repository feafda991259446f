/*
 * Creates a tip window, places it relative to its owner and only then shows it, so it does not
 * appear in the wrong spot first.
 */
#include "orvanta/room/info/TipsNearOwner.h"

#include "orvanta/app/core/TipsWnd.h"
#include "platform/win/win32.h"

void ShowTipsNearOwner(CWnd* owner, bool topMost, const CString& text, uint32_t delayMs, int dx, int dy) {
  if (!owner || !owner->GetSafeHwnd()) return;
  // The tip deletes itself with its window, and so does a creation that failed.
  auto* shown = new CSysMsgTipsWnd(owner, text, delayMs);
  if (!shown->Create(u"Pemba提示", owner->GetSafeHwnd())) return;
  const HWND hwnd = shown->GetSafeHwnd();
  shown->ModifyStyleEx(0, WS_EX_TOOLWINDOW);
  if (topMost) SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  shown->CenterWindow(owner);
  if (dy != 0) {
    // The offset counts from the centred position: (500, 400) moved by (427, -312) becomes (927,
    // 88).
    RECT r{};
    GetWindowRect(hwnd, &r);
    SetWindowPos(hwnd, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SetForegroundWindow(hwnd);
  ShowWindow(hwnd, SW_SHOW);
}
