/*
 * Stores an anchor control and a host window, and computes a screen position from both each time a
 * placement is asked for. SetAnchor has to come before Attach or Reposition can move anything, as
 * Place gives up without an anchor and a room window. Attach and Reposition share Place and differ
 * in their flags: the first also shows the window, the second leaves its visibility alone.
 */
#include "orvanta/gifts/events/ActivityWndPlacer.h"

#include "orvanta/app/core/LogFile.h"
#include "orvanta/app/core/ProgramContext.h"
#include "platform/win/win32.h"

bool IsHostWindow(HWND window) {
  // A missing context gives host id 0, which refuses the window instead of matching it.
  if (!window || !IsWindow(window)) return false;
  const CProgramContext* context = CProgramContext::GetInstance();
  const DWORD host = context ? context->HostProcessId() : 0;
  DWORD owner = 0;
  return host != 0 && GetWindowThreadProcessId(window, &owner) && owner == host;
}

void CActivityWndPlacer::SetAnchor(CSkinObjResBaseCom* anchor, CWnd* owner) {
  m_pAnchor = anchor;
  m_pOwner = owner;
}

bool CActivityWndPlacer::Place(UINT flags, int* x, int* y) const {
  if (!m_hWindow || !IsWindow(m_hWindow) || !m_pAnchor || !m_pOwner || !m_pOwner->m_hWnd) return false;
  // The handle may have been reused by another program since it was attached.
  if (!IsHostWindow(m_hWindow)) {
    WriteLog("[CActivityWndPlacer] 窗口%u已不属于主程序，不再移动\n", HandleToU32(m_hWindow));
    return false;
  }
  RECT w{};
  GetWindowRect(m_hWindow, &w);
  const RECT a = m_pAnchor->GetRect();
  POINT topLeft{a.left, a.top};
  ClientToScreen(m_pOwner->m_hWnd, &topLeft);
  const int cw = a.right - a.left, ch = a.bottom - a.top;
  const int ww = w.right - w.left, wh = w.bottom - w.top;
  *x = topLeft.x + (cw - ww) / 2;
  // With the anchor's top at 100 and height 200, a window 260 high gets y 70 and one 100 high gets
  // 110.
  const int centred = topLeft.y + (ch - wh) / 2;
  // A window taller than the anchor is centred on it; a smaller one hangs just below its top.
  *y = centred <= topLeft.y ? centred : topLeft.y + 10;
  SetWindowPos(m_hWindow, nullptr, *x, *y, 0, 0, flags);
  return true;
}

void CActivityWndPlacer::Attach(HWND window) {
  if (window && IsWindow(window)) {
    if (IsHostWindow(window)) {
      m_hWindow = window;
    } else {
      WriteLog("[CActivityWndPlacer::Attach] 窗口%u不属于主程序，已忽略\n", HandleToU32(window));
    }
  }
  // Place runs even after a refusal, so a window remembered earlier is put back over the page and
  // shown.
  int x = 0, y = 0;
  if (Place(SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER, &x, &y))
    WriteLog("移动活动窗口的位置x:%d, y:%d\n", x, y);
}

void CActivityWndPlacer::Reposition() {
  int x = 0, y = 0;
  Place(SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING, &x, &y);
}

void CActivityWndPlacer::Show(int command) {
  if (IsHostWindow(m_hWindow)) ShowWindow(m_hWindow, command);
}
