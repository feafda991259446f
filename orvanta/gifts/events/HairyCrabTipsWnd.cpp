/*
 * Keeps at most one live tips window, held in g_pHairyCrabTipsWnd and reused after it was hidden.
 * ShowHairyCrabTipsWnd places it by the anchor, stores the anchor's screen rectangle and sets the
 * watch timer; OnTimer hides the window when the cursor is outside both rectangles. Destroying the
 * window ends in PostNcDestroy, which stops the timers, clears the pointer and frees the object.
 */
#include "orvanta/gifts/events/HairyCrabTipsWnd.h"

#include "platform/win/win32.h"

CHairyCrabTipsWnd* g_pHairyCrabTipsWnd = nullptr;

namespace {

// Offsets from the anchor's top left corner: an anchor at screen (600, 400) puts the window at
// (375, 380).
constexpr LONG kLeftOfAnchor = 225, kAboveAnchor = 20;
constexpr uint32_t kWatchMs = 1500;

// The right and bottom edges lie outside, so an empty rectangle contains no point.
bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

CHairyCrabTipsWnd::CHairyCrabTipsWnd(CWnd* owner) : CPembaBaseWnd(u"Skyloom_ZhaxieTips", owner, 16) {}

int CHairyCrabTipsWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CPembaBaseWnd::OnCreate(cs) == -1) return -1;
  return 1;
}

LRESULT CHairyCrabTipsWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SKL_CLICK) return 0;  // the pop-up only tells
  return CPembaBaseWnd::WindowProc(msg, wParam, lParam);
}

void CHairyCrabTipsWnd::PostNcDestroy() {
  // The timer manager is given this object as its callback, so the timers go before the object
  // does.
  if (CTimerManager* timers = CTimerManager::GetInstance()) timers->KillTimer(this, -1);
  if (g_pHairyCrabTipsWnd == this) g_pHairyCrabTipsWnd = nullptr;
  delete this;
}

int CHairyCrabTipsWnd::OnTimer(UINT id) {
  if (id != kWatchTimer) return 0;
  CTimerManager* timers = CTimerManager::GetInstance();
  const HWND hwnd = GetSafeHwnd();
  // Hidden by another path: there is nothing left to watch until the next show sets the timer
  // again.
  if (!hwnd || !::IsWindowVisible(hwnd)) {
    if (timers) timers->KillTimer(this, kWatchTimer);
    return 0;
  }
  POINT cursor{};
  GetCursorPos(&cursor);
  RECT own{};
  ::GetWindowRect(hwnd, &own);
  if (!Contains(own, cursor) && !Contains(m_rcAnchor, cursor)) {
    ::ShowWindow(hwnd, SW_HIDE);
    if (timers) timers->KillTimer(this, kWatchTimer);
  }
  return 0;
}

void ShowHairyCrabTipsWnd(CWnd* owner, CSkinObjResBaseCom* anchor) {
  if (!anchor || !owner || !owner->GetSafeHwnd()) return;
  if (!g_pHairyCrabTipsWnd)
    g_pHairyCrabTipsWnd = new CHairyCrabTipsWnd(owner);  // deletes itself with its window
  CHairyCrabTipsWnd* tips = g_pHairyCrabTipsWnd;
  if (!tips->GetSafeHwnd()) {
    if (!tips->Create(u"", owner->GetSafeHwnd())) {
      // A failed Create may already have run PostNcDestroy and freed the object. The pointer
      // comparison comes first, so tips is only dereferenced while the global still names it.
      if (g_pHairyCrabTipsWnd == tips && !tips->GetSafeHwnd()) {
        g_pHairyCrabTipsWnd = nullptr;
        delete tips;
      }
      return;
    }
    const LONG_PTR style = GetWindowLongPtrW(tips->GetSafeHwnd(), GWL_EXSTYLE);
    SetWindowLongPtrW(tips->GetSafeHwnd(), GWL_EXSTYLE, style | WS_EX_TOOLWINDOW);
  }
  const RECT a = anchor->GetRect();
  POINT topLeft{a.left, a.top}, bottomRight{a.right, a.bottom};
  ::ClientToScreen(owner->GetSafeHwnd(), &topLeft);
  ::ClientToScreen(owner->GetSafeHwnd(), &bottomRight);
  // Kept in screen coordinates because OnTimer compares it with GetCursorPos, which reports those.
  tips->m_rcAnchor = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  RECT window{};
  ::GetWindowRect(tips->GetSafeHwnd(), &window);
  ::MoveWindow(tips->GetSafeHwnd(), topLeft.x - kLeftOfAnchor, topLeft.y - kAboveAnchor,
               window.right - window.left, window.bottom - window.top, TRUE);
  // A hover must not pull the keyboard away from the chat input.
  ::ShowWindow(tips->GetSafeHwnd(), SW_SHOWNOACTIVATE);
  if (CTimerManager* timers = CTimerManager::GetInstance())
    timers->SetTimer(tips, CHairyCrabTipsWnd::kWatchTimer, kWatchMs, 1);
}
