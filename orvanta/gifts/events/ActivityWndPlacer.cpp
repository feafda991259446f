#include "orvanta/gifts/events/ActivityWndPlacer.h"

#include "orvanta/app/core/LogFile.h"
#include "platform/win/win32.h"

void CActivityWndPlacer::SetAnchor(CSkinObjResBaseCom* anchor, CWnd* owner) {
  m_pAnchor = anchor;
  m_pOwner = owner;
}

bool CActivityWndPlacer::Place(UINT flags, int* x, int* y) const {
  if (!m_hWindow || !IsWindow(m_hWindow) || !m_pAnchor || !m_pOwner || !m_pOwner->m_hWnd) return false;
  RECT w{};
  GetWindowRect(m_hWindow, &w);
  const RECT a = m_pAnchor->GetRect();
  POINT topLeft{a.left, a.top};
  ClientToScreen(m_pOwner->m_hWnd, &topLeft);
  const int cw = a.right - a.left, ch = a.bottom - a.top;
  const int ww = w.right - w.left, wh = w.bottom - w.top;
  *x = topLeft.x + (cw - ww) / 2;
  const int centred = topLeft.y + (ch - wh) / 2;
  // A window taller than the anchor is centred on it; a smaller one hangs just below its top.
  *y = centred <= topLeft.y ? centred : topLeft.y + 10;
  SetWindowPos(m_hWindow, nullptr, *x, *y, 0, 0, flags);
  return true;
}

void CActivityWndPlacer::Attach(HWND window) {
  if (window && IsWindow(window)) m_hWindow = window;
  int x = 0, y = 0;
  if (Place(SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER, &x, &y))
    WriteLog("移动活动窗口的位置x:%d, y:%d\n", x, y);
}

void CActivityWndPlacer::Reposition() {
  int x = 0, y = 0;
  Place(SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING, &x, &y);
}
